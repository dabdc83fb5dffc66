/*
 * Decodes WAV bytes held in memory through libsndfile's virtual I/O and turns them into key
 * sounds. decodeWav checks the RIFF-style header, opens the bytes through callbacks that share one
 * MemoryFile cursor, rejects implausible rates and channel counts, reads at most maxSeconds in
 * blocks and zeroes non-finite samples. wavKeySound decodes with extra lead room and passes the
 * clip to recordingKeySound; loadWavKeySound first reads the file whole under a size cap. Every
 * failure returns an empty optional with a short phrase in `error`.
 */
#include "sound/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "system/regular_file.h"
#include "sound/libraries.h"

namespace melvanda {

namespace {

// A read cursor over borrowed bytes; decodeWav closes the SNDFILE before returning, so the span
// outlives every callback.
struct MemoryFile {
    std::span<const unsigned char> bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

// A target past the end is clamped to the size, so the next read returns 0; for example, size 100
// with position 80 and SEEK_CUR +50 gives 100. An unknown whence or a target before the start
// gives -1.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->position;
    } else if (whence == SEEK_END) {
        base = size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Guard the addition: a hostile header can ask for any offset.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) {
        return -1;
    }
    file->position = std::min(base + offset, size);
    return file->position;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    // The lesser of the bytes left and the request, never negative: with 30 bytes left and 4096
    // asked, 30 is copied; a negative count copies nothing.
    const sf_count_t n =
        std::clamp<sf_count_t>(size - file->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) {
        std::memcpy(destination, file->bytes.data() + file->position, static_cast<std::size_t>(n));
        file->position += n;
    }
    return n;
}

// The file is opened read-only, so any write reports nothing written.
sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

bool looksLikeWav(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12) {
        return false;
    }
    // The size check above keeps both probes, at 0 and at 8, inside the first 12 bytes.
    const auto is = [&](std::size_t at, const char* tag) {
        return std::memcmp(bytes.data() + at, tag, 4) == 0;
    };
    return (is(0, "RIFF") || is(0, "RIFX") || is(0, "RF64") || is(0, "BW64")) && is(8, "WAVE");
}

// Whether the clip is silence or noise rather than a key, with `error` saying so.
}  // namespace

std::optional<SoundClip> decodeWav(std::span<const unsigned char> bytes, double maxSeconds,
                                   std::string& error) {
    // Only WAV is accepted: the other formats libsndfile reads are no key recordings, and
    // refusing them early keeps their decoders away from whatever lies in the sounds folder.
    if (!looksLikeWav(bytes)) {
        error = "is not a WAV file";
        return std::nullopt;
    }
    const SndFileLibrary* sndfile = sndFileLibrary(error);
    if (sndfile == nullptr) {
        return std::nullopt;
    }
    MemoryFile file{bytes, 0};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE* sound = sndfile->sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sound == nullptr) {
        // With a null handle, sf_strerror describes why the last open failed.
        error = std::string("cannot be read (") + sndfile->sf_strerror(nullptr) + ")";
        return std::nullopt;
    }
    // Closes the handle on every return from here on, the error returns included.
    struct Closer {
        const SndFileLibrary& library;
        SNDFILE* s;
        ~Closer() { library.sf_close(s); }
    } closer{*sndfile, sound};

    if (info.samplerate < 4000 || info.samplerate > 768000) {
        error = "has an unusable sample rate (" + std::to_string(info.samplerate) + " Hz)";
        return std::nullopt;
    }
    if (info.channels < 1 || info.channels > 32) {
        error = "has an unusable number of channels (" + std::to_string(info.channels) + ")";
        return std::nullopt;
    }
    SoundClip clip{
        static_cast<unsigned>(info.samplerate), static_cast<unsigned>(info.channels), {}};
    // For example, 2.0 seconds at 44100 Hz gives 88200 frames; a negative maxSeconds gives 0,
    // which ends in "holds no sound".
    const auto wanted =
        static_cast<sf_count_t>(std::ceil(std::max(0.0, maxSeconds) * info.samplerate));
    // Read in blocks rather than trusting the header's frame count, which may be anything.
    constexpr sf_count_t block = 4096;
    std::vector<float> buffer(static_cast<std::size_t>(block) * clip.channels);
    sf_count_t got = 0;
    while (got < wanted) {
        const sf_count_t n =
            sndfile->sf_readf_float(sound, buffer.data(), std::min(block, wanted - got));
        // A short or failed read ends decoding, and whatever frames came before it are kept.
        if (n <= 0) {
            break;
        }
        clip.samples.insert(clip.samples.end(), buffer.begin(),
                            buffer.begin() + static_cast<std::ptrdiff_t>(n * clip.channels));
        got += n;
    }
    if (got == 0) {
        error = "holds no sound";
        return std::nullopt;
    }
    for (float& s : clip.samples) {
        // NaN or infinite samples in a float WAV become silence.
        if (!std::isfinite(s)) {
            s = 0.0f;
        }
    }
    return clip;
}

std::optional<SoundClip> wavKeySound(std::span<const unsigned char> bytes, OutputFormat format,
                                     std::string& error) {
    // Room for a recording that starts with up to a second and a half of silence.
    constexpr double readSeconds = 1.5 + KeySoundSeconds;
    auto clip = decodeWav(bytes, readSeconds, error);
    if (!clip) {
        return std::nullopt;
    }
    return recordingKeySound(std::move(*clip), format, error);
}

std::optional<SoundClip> loadWavKeySound(const std::filesystem::path& path, OutputFormat format,
                                         std::string& error) {
    // Any status but Read comes with a reason, which is passed on as the error.
    RegularFile file = readRegularFile(path, MaxWavFileBytes);
    if (file.status != RegularFile::Status::Read) {
        error = std::move(file.reason);
        return std::nullopt;
    }
    return wavKeySound(file.bytes, format, error);
}

}  // namespace melvanda
