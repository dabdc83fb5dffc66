#pragma once

// A playback stream on an ALSA device, kept open between sounds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound/clip.h"

namespace melvanda {

class AlsaOutput {
  public:
    // Opens the device for 16-bit interleaved playback in the wanted format (the device may
    // settle on another; see format()). Never waits for a busy device. Null with `error` saying
    // why when it cannot. alsa-lib's own error printing is silenced for the whole process.
    static std::unique_ptr<AlsaOutput> open(const std::string& device, OutputFormat wanted,
                                            std::string& error);
    ~AlsaOutput();
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    OutputFormat format() const { return format_; }

    // Plays a clip in format() and returns when it has been played out. `beforeFirstWrite` runs
    // just before the first samples go to the device. False with `error` when the device fails;
    // the stream is then unusable.
    bool play(const SoundClip& clip, const std::function<void()>& beforeFirstWrite,
              std::string& error);

  private:
    AlsaOutput() = default;
    struct Pcm;
    std::unique_ptr<Pcm> pcm_;
    OutputFormat format_;
    std::vector<short> buffer_;
};

}  // namespace melvanda
