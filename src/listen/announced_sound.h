#pragma once

// The key sounds as a listening microphone must know them: each is announced before it plays,
// so that its echo in the room is not taken for the pupil's note.

#include <functional>
#include <string_view>

#include "music/tables.h"
#include "services/sound.h"

namespace melvanda {

class AnnouncedSound final : public SoundPlayer {
  public:
    // `announce` gets the MIDI note of each key sound about to play.
    AnnouncedSound(SoundPlayer& sound, std::function<void(int note)> announce)
        : sound_(&sound), announce_(std::move(announce)) {}

    void play(std::string_view name) override {
        if (const std::optional<int> note = midiKeyOfSoundName(name)) {
            // Told when the sound starts, not before the player waits for its device or for the
            // sound to be rendered: the listener counts the echo's time from then.
            sound_->playStarting(name, [this, key = *note] { announce_(key); });
        } else {
            sound_->play(name);
        }
    }
    // The sounds go to `sound` from now on.
    void setSound(SoundPlayer& sound) { sound_ = &sound; }

  private:
    SoundPlayer* sound_;
    std::function<void(int)> announce_;
};

}  // namespace melvanda
