/*
 * Measuring and fixture helpers for sound tests over interleaved SoundClip samples, where frame
 * f's channel c sits at f * channels + c. fundamentalHz windows a stretch, zero-pads it into a
 * 2^17-point FFT and picks the lowest strong peak that explains the strongest one as a harmonic.
 * rmsOf, soundSegments and sliceOf measure and cut clips by frames, and stringTone synthesises a
 * decaying test tone. writeWav and readSoundFile go through libsndfile, while
 * linkInstalledSoundFont and freshTempDir prepare directories to work in.
 */
#include "sound/sound_analysis.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "listen/fft.h"

namespace melvanda::test {

double fundamentalHz(const SoundClip& clip, double from, double length) {
    if (clip.rate == 0 || clip.channels == 0) {
        return 0.0;
    }
    // from and length are in seconds; a window reaching past the end is cut to the frames left,
    // and one starting past the end has zero frames.
    const auto first = static_cast<std::size_t>(from * clip.rate);
    const std::size_t count =
        std::min(static_cast<std::size_t>(length * clip.rate),
                 clip.frames() > first ? clip.frames() - first : std::size_t{0});
    // Fewer than 64 frames give 0, as an empty clip does.
    if (count < 64) {
        return 0.0;
    }
    // At 44100 Hz a bin is 44100 / 131072, about 0.34 Hz, before interpolation refines it; frames
    // past 2^17 are left out, and the rest of the buffer stays zero.
    constexpr std::size_t size = 1u << 17;
    std::vector<std::complex<double>> spectrum(size);
    for (std::size_t i = 0; i < count && i < size; ++i) {
        // The channels are summed rather than averaged, which scales the spectrum without moving
        // its peaks.
        double mono = 0.0;
        for (unsigned c = 0; c < clip.channels; ++c) {
            mono += clip.samples[(first + i) * clip.channels + c];
        }
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (count - 1));
        spectrum[i] = mono * hann;
    }
    fft(spectrum);
    const double binHz = static_cast<double>(clip.rate) / size;
    // The search covers 25 Hz to 6000 Hz and is capped below Nyquist; at 44100 Hz that is bins 74
    // to 17832.
    const auto lo = static_cast<std::size_t>(25.0 / binHz);
    const auto hi = std::min(size / 2 - 1, static_cast<std::size_t>(6000.0 / binHz));
    std::vector<double> mag(hi + 2);
    double strongest = 0.0;
    // Magnitudes are filled one bin beyond each end so the peak test and the interpolation can
    // read both neighbours, which is why mag has hi + 2 entries.
    for (std::size_t k = lo - 1; k <= hi + 1; ++k) {
        mag[k] = std::abs(spectrum[k]);
    }
    std::size_t strongestBin = lo;
    for (std::size_t k = lo; k <= hi; ++k) {
        if (mag[k] > strongest) {
            strongest = mag[k];
            strongestBin = k;
        }
    }
    if (strongest <= 0.0) {
        return 0.0;
    }
    // The strong peaks, low to high, each placed between bins by parabolic interpolation on the
    // log magnitude.
    std::vector<double> peaks;
    double strongestHz = static_cast<double>(strongestBin) * binHz;
    for (std::size_t k = lo; k <= hi; ++k) {
        // A peak is at least a tenth of the strongest and a local maximum: it may equal its left
        // neighbour but must be strictly above its right one, so a flat top yields one peak.
        if (mag[k] >= 0.1 * strongest && mag[k] >= mag[k - 1] && mag[k] > mag[k + 1]) {
            const double a = std::log(mag[k - 1] + 1e-30);
            const double b = std::log(mag[k] + 1e-30);
            const double c = std::log(mag[k + 1] + 1e-30);
            const double denom = a - 2.0 * b + c;
            // The vertex of the parabola through the three log magnitudes; equal neighbours (a ==
            // c) give 0, and for a local maximum the offset stays within half a bin.
            const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
            peaks.push_back((static_cast<double>(k) + offset) * binHz);
            if (k == strongestBin) {
                strongestHz = peaks.back();
            }
        }
    }
    // The lowest strong peak that has the strongest among its first harmonics (within 3 %, room
    // for a piano string's stretched partials) is the fundamental. A strong peak below that
    // does not fit is something else: a thump, a resonance of the instrument's body.
    for (double hz : peaks) {
        // Example: with peaks at 220, 440 and 660 Hz and 440 the strongest, 220 gives ratio 2, a
        // whole harmonic, so 220 is returned; a 60 Hz thump gives 7.33, 4.8 % off 7, and is passed
        // over.
        const double ratio = strongestHz / hz;
        const double harmonic = std::round(ratio);
        if (harmonic >= 1.0 && harmonic <= MaxHarmonicOfStrongestPeak &&
            std::fabs(ratio / harmonic - 1.0) <= 0.03) {
            return hz;
        }
    }
    // Reached when no peak matched, for instance when the strongest bin ties with its right
    // neighbour and so is not listed; the strongest bin's own frequency is then returned.
    return strongestHz;
}

double centsBetween(double hz, double referenceHz) {
    // Example: 440 Hz against 220 Hz is 1200 cents, and a pitch below the reference gives a
    // negative result.
    return 1200.0 * std::log2(hz / referenceHz);
}

double rmsOf(const SoundClip& clip, std::size_t first, std::size_t count) {
    double sum = 0.0;
    std::size_t n = 0;
    // Frames past the clip's end are skipped, and the mean is taken over all channels' samples
    // together.
    for (std::size_t f = first; f < first + count && f < clip.frames(); ++f) {
        for (unsigned c = 0; c < clip.channels; ++c) {
            const double s = clip.samples[f * clip.channels + c];
            sum += s * s;
            ++n;
        }
    }
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

std::vector<std::pair<std::size_t, std::size_t>> soundSegments(const SoundClip& clip,
                                                               double gapSeconds) {
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    const auto gap = static_cast<std::size_t>(gapSeconds * clip.rate);
    // -60 dBFS, an amplitude of 0.001; a frame is loud when any of its channels exceeds it.
    const double quiet = std::pow(10.0, -60.0 / 20.0);
    std::size_t start = 0;
    std::size_t lastLoud = 0;
    bool inSound = false;
    for (std::size_t f = 0; f < clip.frames(); ++f) {
        bool loud = false;
        for (unsigned c = 0; c < clip.channels; ++c) {
            loud = loud || std::fabs(clip.samples[f * clip.channels + c]) > quiet;
        }
        if (loud) {
            if (!inSound) {
                inSound = true;
                start = f;
            }
            lastLoud = f;
        } else if (inSound && f - lastLoud >= gap) {
            // The end is one past the last loud frame, so the trailing quiet is left out of the
            // segment.
            segments.emplace_back(start, lastLoud + 1);
            inSound = false;
        }
    }
    if (inSound) {
        segments.emplace_back(start, lastLoud + 1);
    }
    return segments;
}

SoundClip sliceOf(const SoundClip& clip, std::size_t first, std::size_t end) {
    SoundClip out{clip.rate, clip.channels, {}};
    // end is exclusive and clamped to the clip; a first at or past it gives an empty clip with the
    // same rate and channels.
    end = std::min(end, clip.frames());
    if (first < end) {
        out.samples.assign(
            clip.samples.begin() + static_cast<std::ptrdiff_t>(first * clip.channels),
            clip.samples.begin() + static_cast<std::ptrdiff_t>(end * clip.channels));
    }
    return out;
}

SoundClip stringTone(double hz, unsigned rate, unsigned channels, double seconds,
                     double leadingSilence) {
    SoundClip clip{rate, channels, {}};
    const auto silent = static_cast<std::size_t>(leadingSilence * rate);
    const auto frames = silent + static_cast<std::size_t>(seconds * rate);
    clip.samples.assign(frames * channels, 0.0f);
    for (std::size_t f = silent; f < frames; ++f) {
        const double t = static_cast<double>(f - silent) / rate;
        double s = 0.0;
        for (int n = 1; n <= 6; ++n) {
            // Six harmonics at 1/n of the first one's level, each decaying as exp(-2nt) so the
            // higher ones fade faster; their sum is at most 2.45, which the 0.3 factor keeps under
            // 0.74.
            s += std::sin(2.0 * std::numbers::pi * n * hz * t) * std::exp(-t * 2.0 * n) / n;
        }
        for (unsigned c = 0; c < channels; ++c) {
            // Every channel gets the same sample.
            clip.samples[f * channels + c] = static_cast<float>(0.3 * s);
        }
    }
    return clip;
}

bool writeWav(const std::filesystem::path& path, const SoundClip& clip, bool asFloat) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(clip.rate);
    info.channels = static_cast<int>(clip.channels);
    // The float samples are stored as 16-bit integers or as 32-bit floats depending on asFloat,
    // with libsndfile doing the conversion.
    info.format = SF_FORMAT_WAV | (asFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(clip.frames());
    // Success only when every frame was written.
    const bool ok = sf_writef_float(file, clip.samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

SoundClip readSoundFile(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // An unreadable file gives a value-initialised clip.
        return {};
    }
    SoundClip clip{
        static_cast<unsigned>(info.samplerate), static_cast<unsigned>(info.channels), {}};
    clip.samples.resize(static_cast<std::size_t>(info.frames) * clip.channels);
    const sf_count_t got = sf_readf_float(file, clip.samples.data(), info.frames);
    // Cut back to the frames actually read; a negative count from the library is treated as none.
    clip.samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)) * clip.channels);
    sf_close(file);
    return clip;
}

bool linkInstalledSoundFont(const std::string& file, const std::filesystem::path& directory) {
    std::error_code ec;
    // Returns false when the sound font is not installed; file-system errors are held in ec rather
    // than thrown.
    if (!std::filesystem::is_regular_file(InstalledSoundFonts / file, ec)) {
        return false;
    }
    std::filesystem::create_directories(directory, ec);
    // An existing entry, link or file, is left as it is.
    if (!std::filesystem::exists(directory / file, ec)) {
        std::filesystem::create_symlink(InstalledSoundFonts / file, directory / file, ec);
    }
    // is_regular_file follows the link, so the result is true only when the entry leads to an
    // actual file.
    return std::filesystem::is_regular_file(directory / file, ec);
}

std::filesystem::path freshTempDir(const std::string& stem) {
    static int counter = 0;
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("melvanda-" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    // Leftovers of an earlier run with the same name are removed, so the directory starts empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace melvanda::test
