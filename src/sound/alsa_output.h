#pragma once

// A playback stream on an ALSA device, kept open between sounds.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound/clip.h"

namespace melvanda {

class AlsaOutput {
  public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Opens the device for 16-bit interleaved playback in the wanted format (the device may
    // settle on another; see format()). Never waits for a busy device; a device behind a plugin
    // (a file, a pipe, a sound server) can still take any time to open, so callers that must not
    // wait open it on a thread of its own. Null with `error` saying why when it cannot.
    // alsa-lib's own error printing is silenced for the whole process.
    static std::unique_ptr<AlsaOutput> open(const std::string& device, OutputFormat wanted,
                                            std::string& error);
    ~AlsaOutput();
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    OutputFormat format() const { return format_; }

    // Plays a clip in format() and returns when it has been played out. `beforeFirstWrite` runs
    // just before the first samples go to the device. False with `error` when the device fails
    // or has not taken the whole clip by `deadline`; the stream is then unusable. Waiting for
    // the device is bounded by the deadline, except where a plugin itself blocks inside the
    // system (the file plugin writing into a pipe): the caller bounds that by waiting for this
    // call on another thread.
    bool play(const SoundClip& clip, const std::function<void()>& beforeFirstWrite,
              Deadline deadline, std::string& error);

  private:
    AlsaOutput() = default;
    struct Pcm;
    std::unique_ptr<Pcm> pcm_;
    OutputFormat format_;
    std::vector<short> buffer_;
};

}  // namespace melvanda
