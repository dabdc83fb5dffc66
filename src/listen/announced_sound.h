#pragma once

// The key sounds as a listening microphone must know them: each is announced as it starts, so
// that its echo in the room is not taken for the pupil's note.

#include <chrono>
#include <optional>
#include <string_view>

#include "music/tables.h"
#include "services/microphone.h"
#include "services/sound.h"

namespace melvanda {

class AnnouncedSound final : public SoundPlayer {
  public:
    // Every key sound lasts half a second.
    static constexpr std::chrono::milliseconds KeySoundLength{500};

    explicit AnnouncedSound(SoundPlayer& sound) : sound_(&sound) {}

    void play(std::string_view name, Ended ended, Starting starting) override {
        const std::optional<int> note = midiKeyOfSoundName(name);
        if (listener_ == nullptr || !note) {
            sound_->play(name, std::move(ended), std::move(starting));
            return;
        }
        // Told when the sound starts, not before the player waits for its device or for the
        // sound to be rendered: the listener counts the echo's time from then. The player may
        // let the sound out from a thread of its own, so the listener is taken now.
        sound_->play(name, std::move(ended),
                     [listener = listener_, key = *note, starting = std::move(starting)] {
                         listener->ownSound(key, KeySoundLength);
                         if (starting) {
                             starting();
                         }
                     });
    }
    // The sounds go to `sound` from now on.
    void setSound(SoundPlayer& sound) { sound_ = &sound; }
    // The sounds started from now on are announced to `listener` (null: to nobody), which
    // must outlive them.
    void setListener(Microphone* listener) { listener_ = listener; }

  private:
    SoundPlayer* sound_;
    Microphone* listener_ = nullptr;
};

}  // namespace melvanda
