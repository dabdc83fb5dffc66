#include "sound/alsa_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

namespace melvanda {

namespace {

// alsa-lib prints several lines of its own for a missing device; the caller reports the failure
// in one line instead. The handler must be a real variadic function.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
}

}  // namespace

struct AlsaOutput::Pcm {
    snd_pcm_t* handle = nullptr;
    ~Pcm() {
        if (handle != nullptr) {
            snd_pcm_close(handle);
        }
    }
};

AlsaOutput::~AlsaOutput() = default;

std::unique_ptr<AlsaOutput> AlsaOutput::open(const std::string& device, OutputFormat wanted,
                                             std::string& error) {
    silenceAlsa();
    std::unique_ptr<AlsaOutput> out(new AlsaOutput());
    out->pcm_ = std::make_unique<Pcm>();
    snd_pcm_t*& pcm = out->pcm_->handle;
    // Non-blocking open: a device held by another program fails at once instead of waiting.
    int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        pcm = nullptr;
        error = "cannot open ALSA device \"" + device + "\" (" + snd_strerror(err) + ")";
        return nullptr;
    }
    // The stream stays non-blocking: every wait for the device goes through snd_pcm_wait with a
    // timeout, so that a device that stops taking data (a sound server that died or stalls)
    // cannot hold the caller beyond its deadline.
    // 100 ms of buffer; alsa-lib's plug layer converts rate and channels where needed.
    err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                             wanted.channels, wanted.rate, 1, 100000);
    // Over a sound server whose periods are fixed at 48 kHz (ALSA's jack plugin), the plug layer
    // finds no whole period at 44.1 kHz for that buffer: the server's own rate does, and the
    // sounds are rendered at whatever rate the device settles on.
    if (err < 0 && wanted.rate != 48000) {
        err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                 wanted.channels, 48000, 1, 100000);
    }
    if (err < 0) {
        error = "cannot set up ALSA device \"" + device + "\" for 16-bit " +
                std::to_string(wanted.rate) + " Hz playback (" + snd_strerror(err) + ")";
        return nullptr;
    }
    out->format_ = wanted;
    snd_pcm_hw_params_t* params = nullptr;
    if (snd_pcm_hw_params_malloc(&params) == 0) {
        unsigned rate = 0;
        unsigned channels = 0;
        int dir = 0;
        if (snd_pcm_hw_params_current(pcm, params) == 0 &&
            snd_pcm_hw_params_get_rate(params, &rate, &dir) == 0 &&
            snd_pcm_hw_params_get_channels(params, &channels) == 0 && rate > 0 && channels > 0) {
            out->format_ = OutputFormat{rate, channels};
        }
        snd_pcm_hw_params_free(params);
    }
    return out;
}

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1000000));
}

// Waits until the device has played what it was given, then stops the stream. snd_pcm_drain is
// not used: in non-blocking mode some plugins return from it at once without draining, and
// others (the JACK plugin) wait inside it without a bound when their server is gone. A device
// that has taken the whole clip but stops playing it is waited for until the deadline and no
// longer; the next clip finds it out.
void playOut(snd_pcm_t* pcm, unsigned rate, Clock::time_point deadline) {
    snd_pcm_uframes_t bufferSize = 0;
    snd_pcm_uframes_t periodSize = 0;
    if (snd_pcm_get_params(pcm, &bufferSize, &periodSize) < 0 || bufferSize == 0) {
        snd_pcm_drop(pcm);
        return;
    }
    const auto framesToTime = [rate](snd_pcm_sframes_t frames) {
        return std::chrono::microseconds(static_cast<std::int64_t>(frames) * 1000000 / rate);
    };
    for (;;) {
        const snd_pcm_state_t state = snd_pcm_state(pcm);
        if (state == SND_PCM_STATE_PREPARED) {
            // A clip shorter than the start threshold has not started the stream.
            if (snd_pcm_start(pcm) < 0) {
                break;
            }
            continue;
        }
        // Any other state (an underrun above all) means the device has nothing left to play.
        if (state != SND_PCM_STATE_RUNNING) {
            break;
        }
        const snd_pcm_sframes_t avail = snd_pcm_avail(pcm);
        const auto left = deadline - Clock::now();
        if (avail < 0 || left <= Clock::duration::zero()) {
            break;
        }
        if (static_cast<snd_pcm_uframes_t>(avail) >= bufferSize) {
            // The ring buffer is played; a sound server may still hold some of it in its own
            // buffer, which stopping the stream would throw away.
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_delay(pcm, &delay) == 0 && delay > 0) {
                std::this_thread::sleep_for(std::min<Clock::duration>(
                    {framesToTime(delay), std::chrono::milliseconds(250), left}));
            }
            break;
        }
        const auto queued = static_cast<snd_pcm_sframes_t>(bufferSize) - avail;
        std::this_thread::sleep_for(
            std::min<Clock::duration>({framesToTime(queued), std::chrono::milliseconds(5), left}));
    }
    snd_pcm_drop(pcm);
}

}  // namespace

bool AlsaOutput::play(const PcmClip& clip, const std::function<void()>& beforeFirstWrite,
                      Deadline deadline, std::string& error) {
    snd_pcm_t* pcm = pcm_->handle;
    const auto allowed = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (clip.channels != format_.channels) {
        error = "a sound of " + std::to_string(clip.channels) + " channels reached a stream of " +
                std::to_string(format_.channels);
        return false;
    }
    const std::size_t frames = clip.frames();
    // A stream stopped after the last clip, or never started, needs preparing first.
    if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED) {
        const int err = snd_pcm_prepare(pcm);
        if (err < 0) {
            error = std::string("the sound device cannot be prepared (") + snd_strerror(err) + ")";
            return false;
        }
    }
    if (beforeFirstWrite) {
        beforeFirstWrite();
    }
    std::size_t done = 0;
    int retries = 0;
    while (done < frames) {
        snd_pcm_sframes_t n =
            snd_pcm_writei(pcm, clip.samples.data() + done * clip.channels, frames - done);
        if (n == -EAGAIN) {
            // The device's buffer is full: wait for room, in short steps up to the deadline.
            const int left = millisecondsUntil(deadline);
            if (left == 0) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%.1f", allowed);
                error =
                    std::string("the sound device did not take the sound within ") + seconds + " s";
                snd_pcm_drop(pcm);
                return false;
            }
            const int ready = snd_pcm_wait(pcm, std::min(left, 50));
            if (ready >= 0) {
                continue;
            }
            n = ready;
        }
        if (n < 0) {
            // Underruns and suspends are recoverable; give up on anything that keeps failing.
            const int err = snd_pcm_recover(pcm, static_cast<int>(n), 1);
            if (err < 0 || ++retries > 8) {
                error = std::string("the sound device failed (") +
                        snd_strerror(static_cast<int>(n)) + ")";
                return false;
            }
            continue;
        }
        done += static_cast<std::size_t>(n);
    }
    playOut(pcm, format_.rate, deadline);
    return true;
}

}  // namespace melvanda
