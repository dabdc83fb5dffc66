#pragma once

// The key sounds as the window asks for them: a sound is started and reports back when it has
// ended, so that the window never waits inside a call while the sound plays.

#include <functional>
#include <string_view>

namespace melvanda {

class SoundPlayer {
  public:
    using Ended = std::function<void()>;
    using Starting = std::function<void()>;
    virtual ~SoundPlayer() = default;
    // Starts a key's sound by its name ("C2", "Ciss0", ...) and returns at once. `ended` runs on
    // the window's thread once the sound has finished, or at once, perhaps before this call
    // returns, when nothing plays (an empty or unknown name, no device). `starting`, when set,
    // runs just before the sound goes out, after any wait for the device or for the sound to
    // be made, on whatever thread the player lets it out from.
    virtual void play(std::string_view name, Ended ended, Starting starting = {}) = 0;
};

// The do-nothing twin, for machines and tests without sound.
class SilentSound : public SoundPlayer {
  public:
    void play(std::string_view, Ended ended, Starting) override { ended(); }
};

}  // namespace melvanda
