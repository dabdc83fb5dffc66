/*
 * Turns sample buffers into key sounds of one shape. recordingKeySound takes a decoded recording
 * through DC removal, a level floor checked before and after conversion, trimming of leading
 * silence and a cut to the length that will be heard. It then calls convertClip and shapeKeySound.
 * convertClip remixes and resamples in whichever order leaves fewer channels to filter. Samples
 * are interleaved: channel c of frame f sits at f * channels + c.
 */
#include "sound/clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace melvanda {

// Twelve semitones double the frequency: key 81 gives 880 Hz, key 60 about 261.63 Hz.
double frequencyOfMidiKey(int midiKey) {
    return 440.0 * std::exp2((midiKey - 69) / 12.0);
}

namespace {

SoundClip remix(const SoundClip& clip, unsigned channels) {
    if (clip.channels == channels) {
        return clip;
    }
    SoundClip out{clip.rate, channels, {}};
    const std::size_t frames = clip.frames();
    out.samples.resize(frames * channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (unsigned c = 0; c < clip.channels; ++c) {
            sum += clip.samples[f * clip.channels + c];
        }
        const float mono = sum / static_cast<float>(clip.channels);
        std::fill_n(out.samples.begin() + static_cast<std::ptrdiff_t>(f * channels), channels,
                    mono);
    }
    return out;
}

// Windowed-sinc interpolation; a low-pass at the lower of the two Nyquist frequencies. The
// kernel is tabulated finely and read with linear interpolation, which keeps a recording's
// conversion to a few milliseconds.
SoundClip resample(const SoundClip& clip, unsigned rate) {
    // Nothing to filter, so the copy only takes the new rate; an empty clip also leaves in the
    // target rate.
    if (clip.rate == rate || clip.frames() == 0) {
        SoundClip out = clip;
        out.rate = rate;
        return out;
    }
    constexpr int halfTaps = 24;
    constexpr int tableSteps = 256;                             // kernel entries per input frame
    const double step = static_cast<double>(clip.rate) / rate;  // input frames per output frame
    const double cutoff = std::min(1.0, 1.0 / step) * 0.94;
    // For 48000 to 44100 Hz, step is about 1.088 and cutoff is 0.91875 × 0.94 ≈ 0.864, so each
    // output frame draws on about 27.8 input frames either side. Upsampling keeps the cutoff at
    // 0.94 and the reach near 25.5.
    const double reach = halfTaps / cutoff;  // input frames either side
    const auto tableSize = static_cast<std::size_t>(std::ceil(reach * tableSteps)) + 2;
    std::vector<double> kernel(tableSize);  // kernel[k] at distance k / tableSteps
    for (std::size_t k = 0; k < tableSize; ++k) {
        // Scaling by cutoff puts the sinc's zeros every 1 / cutoff input frames. The window falls
        // from 0.42 + 0.5 + 0.08 = 1 at x = 0 to 0.42 − 0.5 + 0.08 = 0 at x = halfTaps, and is
        // held there.
        const double x = static_cast<double>(k) / tableSteps * cutoff;
        const double t = std::min(1.0, x / halfTaps);
        const double sinc =
            x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * t) +
                              0.08 * std::cos(2.0 * std::numbers::pi * t);
        kernel[k] = sinc * window;
    }
    const auto inFrames = static_cast<std::ptrdiff_t>(clip.frames());
    // Output frames reach up to the last input frame's time: 1000 input frames at step 1.0884 give
    // floor(999 / 1.0884) + 1 = 918.
    const auto outFrames = static_cast<std::size_t>(std::floor((inFrames - 1) / step)) + 1;
    SoundClip out{rate, clip.channels, std::vector<float>(outFrames * clip.channels, 0.0f)};
    std::vector<double> acc(clip.channels);
    for (std::size_t o = 0; o < outFrames; ++o) {
        const double centre = static_cast<double>(o) * step;
        const auto first =
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(std::ceil(centre - reach)));
        const auto last = std::min<std::ptrdiff_t>(
            inFrames - 1, static_cast<std::ptrdiff_t>(std::floor(centre + reach)));
        std::fill(acc.begin(), acc.end(), 0.0);
        double total = 0.0;
        for (std::ptrdiff_t i = first; i <= last; ++i) {
            const double position = std::fabs(static_cast<double>(i) - centre) * tableSteps;
            const auto k = static_cast<std::size_t>(position);
            if (k + 1 >= tableSize) {
                continue;
            }
            const double frac = position - static_cast<double>(k);
            const double w = kernel[k] + (kernel[k + 1] - kernel[k]) * frac;
            total += w;
            const float* in = &clip.samples[static_cast<std::size_t>(i) * clip.channels];
            for (unsigned c = 0; c < clip.channels; ++c) {
                acc[c] += w * in[c];
            }
        }
        // Normalising keeps a constant signal constant near the clip's ends too.
        const double scale = total != 0.0 ? 1.0 / total : 0.0;
        for (unsigned c = 0; c < clip.channels; ++c) {
            out.samples[o * clip.channels + c] = static_cast<float>(acc[c] * scale);
        }
    }
    return out;
}

}  // namespace

SoundClip convertClip(const SoundClip& clip, OutputFormat format) {
    // With no channels or no rate there are no frames, so the result is an empty clip already in
    // the target format.
    if (clip.channels == 0 || clip.rate == 0) {
        return SoundClip{format.rate, format.channels, {}};
    }
    // Remix first when it shrinks the data, last when it grows it.
    if (format.channels < clip.channels) {
        // Six channels to two means two identical channels are resampled instead of six. One to
        // two means the single channel is resampled before it is copied.
        return resample(remix(clip, format.channels), format.rate);
    }
    return remix(resample(clip, format.rate), format.channels);
}

float peakOf(const SoundClip& clip) {
    float peak = 0.0f;
    for (float s : clip.samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

// The mean is summed in double for each channel: 0.1 and 0.3 have mean 0.2 and become −0.1 and
// 0.1.
void removeDcOffset(SoundClip& clip) {
    const std::size_t frames = clip.frames();
    if (frames == 0) {
        return;
    }
    for (unsigned c = 0; c < clip.channels; ++c) {
        double sum = 0.0;
        for (std::size_t f = 0; f < frames; ++f) {
            sum += clip.samples[f * clip.channels + c];
        }
        const auto mean = static_cast<float>(sum / static_cast<double>(frames));
        for (std::size_t f = 0; f < frames; ++f) {
            clip.samples[f * clip.channels + c] -= mean;
        }
    }
}

// A positive peak passes its own 1% threshold, so find_if always finds an onset here.
void trimLeadingSilence(SoundClip& clip) {
    const float peak = peakOf(clip);
    if (peak <= 0.0f || clip.channels == 0) {
        return;
    }
    const float threshold = peak * 0.01f;
    const auto loud = std::find_if(clip.samples.begin(), clip.samples.end(),
                                   [threshold](float s) { return std::fabs(s) >= threshold; });
    // Keep a couple of milliseconds before the onset so the attack is not cut.
    const auto onsetFrame = static_cast<std::size_t>(loud - clip.samples.begin()) / clip.channels;
    // Two milliseconds is 88 frames at 44100 Hz. An onset at sample 1001 of a stereo clip is frame
    // 500, so 412 frames are dropped; an onset within the first 88 frames drops nothing.
    const std::size_t keep = clip.rate / 500;
    const std::size_t dropFrames = onsetFrame > keep ? onsetFrame - keep : 0;
    clip.samples.erase(
        clip.samples.begin(),
        clip.samples.begin() + static_cast<std::ptrdiff_t>(dropFrames * clip.channels));
}

namespace {

bool belowFloor(const SoundClip& clip, std::string& error) {
    const float peak = peakOf(clip);
    if (peak >= std::pow(10.0f, static_cast<float>(RecordingFloorDbfs) / 20.0f)) {
        return false;
    }
    if (peak <= 0.0f) {
        error = "is silent";
    } else {
        char level[64];
        std::snprintf(level, sizeof level, "peaks at %.0f dBFS, below %.0f dBFS",
                      20.0 * std::log10(peak), RecordingFloorDbfs);
        error = std::string("is only noise or silence (") + level + ")";
    }
    return true;
}

}  // namespace

std::optional<SoundClip> recordingKeySound(SoundClip clip, OutputFormat format,
                                           std::string& error) {
    // The offset goes first: it would hide silence from the floor below, and lift the threshold
    // of the trimming.
    removeDcOffset(clip);
    if (belowFloor(clip, error)) {
        return std::nullopt;
    }
    trimLeadingSilence(clip);
    // Converting only what will be heard (plus the filter's reach) bounds the work.
    const auto keep = static_cast<std::size_t>(std::ceil(KeySoundSeconds * clip.rate)) + 64;
    if (clip.frames() > keep) {
        clip.samples.resize(keep * clip.channels);
    }
    SoundClip out = convertClip(clip, format);
    // What was loud may lie above the output's frequency range, or after the half second kept.
    removeDcOffset(out);
    if (belowFloor(out, error)) {
        return std::nullopt;
    }
    shapeKeySound(out, true);
    return out;
}

void shapeKeySound(SoundClip& clip, bool fadeIn) {
    if (clip.channels == 0 || clip.rate == 0) {
        return;
    }
    for (float& s : clip.samples) {
        // Zeroed before anything sums or compares the samples, because one NaN would make its
        // channel's mean NaN and, once subtracted, every sample of that channel.
        if (!std::isfinite(s)) {
            s = 0.0f;
        }
    }
    // At 44100 Hz this gives 20727 frames of tone and 1323 of silence, 22050 in all.
    const auto toneFrames = static_cast<std::size_t>(
        std::lround((KeySoundSeconds - KeySoundSilenceSeconds) * clip.rate));
    const auto silenceFrames =
        static_cast<std::size_t>(std::lround(KeySoundSilenceSeconds * clip.rate));
    const std::size_t frames = std::min(clip.frames(), toneFrames);
    clip.samples.resize(frames * clip.channels);
    // Done after the cut, since cutting can change each channel's mean.
    removeDcOffset(clip);

    const float peak = peakOf(clip);
    // −8 dBFS is about 0.398 in amplitude, so a peak of 0.8 gets a gain near 0.5. A silent clip
    // gets a gain of 0 and stays silent.
    const float gain =
        peak > 0.0f ? static_cast<float>(std::pow(10.0, KeySoundPeakDbfs / 20.0)) / peak : 0.0f;

    // At 44100 Hz this is a 44-frame linear fade-in from 0 and a 2646-frame release. Both are
    // capped at the clip's length, so a very short clip is faded throughout.
    const std::size_t fadeInFrames = fadeIn ? std::min<std::size_t>(clip.rate / 1000, frames) : 0;
    const std::size_t releaseFrames =
        std::min(static_cast<std::size_t>(std::lround(KeySoundReleaseSeconds * clip.rate)), frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double envelope = 1.0;
        if (f < fadeInFrames) {
            envelope = static_cast<double>(f) / static_cast<double>(fadeInFrames);
        }
        const std::size_t fromEnd = frames - 1 - f;
        if (fromEnd < releaseFrames) {
            // Reaches exactly zero on the last frame, with zero slope at both ends.
            const double t = static_cast<double>(fromEnd) / static_cast<double>(releaseFrames);
            envelope *= 0.5 - 0.5 * std::cos(std::numbers::pi * t);
        }
        for (unsigned c = 0; c < clip.channels; ++c) {
            float& s = clip.samples[f * clip.channels + c];
            s = static_cast<float>(s * gain * envelope);
        }
    }
    // The appended zeros are the silence; an empty clip becomes silence alone.
    clip.samples.resize((frames + silenceFrames) * clip.channels, 0.0f);
}

}  // namespace melvanda
