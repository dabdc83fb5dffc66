#pragma once

#include <functional>
#include <string_view>

namespace melvanda {

// Plays a key's sound by its name ("C2", "Ciss0", ...), synchronously: the call returns when the
// sound has finished. An empty or unknown name plays nothing.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void play(std::string_view name) = 0;
    // The same, calling `starting` just before the sound goes out: after any wait for the device
    // or for the sound to be made, which on a busy machine can be longer than the sound.
    virtual void playStarting(std::string_view name, const std::function<void()>& starting) {
        starting();
        play(name);
    }
};

// The do-nothing twin, for machines and tests without sound.
class SilentSound : public SoundPlayer {
  public:
    void play(std::string_view) override {}
};

}  // namespace melvanda
