// A key sound is announced to the microphone when its player is about to let it out, after any
// wait of the player's own, so that the echo's time is counted from the sound; a name that is
// no key is played unannounced.

#include <gtest/gtest.h>

#include <string>

#include "listen/announced_sound.h"

namespace melvanda {
namespace {

// A player that first waits (for its device or its rendering) and says so.
class WaitingPlayer : public SoundPlayer {
  public:
    std::string journal;
    void play(std::string_view name) override { journal += "sound:" + std::string(name) + " "; }
    void playStarting(std::string_view name, const std::function<void()>& starting) override {
        journal += "wait ";
        starting();
        play(name);
    }
};

TEST(AnnouncedSound, TellsTheListenerWhenTheSoundStarts) {
    struct Row {
        const char* name;
        const char* journal;
    };
    for (const Row& row : {Row{"C2", "wait own:60 sound:C2 "},
                           Row{"Ciss0", "wait own:37 sound:Ciss0 "}, Row{"X", "sound:X "}}) {
        WaitingPlayer player;
        AnnouncedSound announced(
            player, [&](int note) { player.journal += "own:" + std::to_string(note) + " "; });
        announced.play(row.name);
        EXPECT_EQ(player.journal, row.journal) << row.name;
    }
}

}  // namespace
}  // namespace melvanda
