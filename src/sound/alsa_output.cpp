#include "sound/alsa_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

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
    err = snd_pcm_nonblock(pcm, 0);
    if (err >= 0) {
        // 100 ms of buffer; alsa-lib's plug layer converts rate and channels where needed.
        err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                 wanted.channels, wanted.rate, 1, 100000);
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

bool AlsaOutput::play(const SoundClip& clip, const std::function<void()>& beforeFirstWrite,
                      std::string& error) {
    snd_pcm_t* pcm = pcm_->handle;
    if (clip.channels != format_.channels) {
        error = "a sound of " + std::to_string(clip.channels) + " channels reached a stream of " +
                std::to_string(format_.channels);
        return false;
    }
    const std::size_t frames = clip.frames();
    buffer_.resize(clip.samples.size());
    std::transform(clip.samples.begin(), clip.samples.end(), buffer_.begin(), [](float s) {
        return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    // A stream left in SETUP by an earlier drain, or never started, needs preparing first.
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
            snd_pcm_writei(pcm, buffer_.data() + done * clip.channels, frames - done);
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
    const int err = snd_pcm_drain(pcm);
    if (err < 0) {
        error = std::string("the sound device failed (") + snd_strerror(err) + ")";
        return false;
    }
    return true;
}

}  // namespace melvanda
