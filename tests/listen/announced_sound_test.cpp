// A key sound is announced to the microphone when its player is about to let it out, after any
// wait of the player's own, so that the echo's time is counted from the sound; a name that is
// no key, or a sound while nobody listens, is played unannounced.

#include <gtest/gtest.h>

#include <string>

#include "listen/announced_sound.h"
#include "support/fake_microphone.h"

namespace melvanda {
namespace {

// A player that first waits (for its device or its rendering) and says so.
class WaitingPlayer : public SoundPlayer, public HeardNoteListener {
  public:
    std::string journal;
    void play(std::string_view name, Ended ended, Starting starting) override {
        journal += "wait ";
        if (starting) {
            starting();
        }
        journal += "sound:" + std::string(name) + " ";
        ended();
    }
    void noteHeard(int, std::chrono::steady_clock::time_point) override {}
    void listeningFailed(MicrophoneTrouble, const std::string&) override {}
};

TEST(AnnouncedSound, TellsTheListenerWhenTheSoundStarts) {
    struct Row {
        const char* name;
        bool listening;
        const char* journal;
    };
    for (const Row& row :
         {Row{"C2", true, "wait own:60 sound:C2 ended "},
          Row{"Ciss0", true, "wait own:37 sound:Ciss0 ended "},
          Row{"X", true, "wait sound:X ended "}, Row{"C2", false, "wait sound:C2 ended "}}) {
        WaitingPlayer player;
        struct Listener : test::FakeMicrophone {
            using FakeMicrophone::FakeMicrophone;
            std::string* journal = nullptr;
            void ownSound(int note, std::chrono::milliseconds length) override {
                *journal += "own:" + std::to_string(note) + " ";
                EXPECT_EQ(length, AnnouncedSound::KeySoundLength);
            }
        } microphone(player);
        microphone.journal = &player.journal;
        AnnouncedSound announced(player);
        announced.setListener(row.listening ? &microphone : nullptr);
        announced.play(row.name, [&] { player.journal += "ended "; }, {});
        EXPECT_EQ(player.journal, row.journal) << row.name;
    }
}

}  // namespace
}  // namespace melvanda
