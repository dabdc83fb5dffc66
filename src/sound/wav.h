#pragma once

// Key sounds from WAV recordings, read with libsndfile.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "sound/clip.h"

namespace melvanda {

// Files larger than this are refused unread. A key recording is a few hundred kilobytes, and a
// few seconds even at 96 kHz, 24 bits and in stereo stay below 6 MiB; 64 MiB (six minutes of CD
// sound) lets any real recording through and still bounds what one key costs to read.
inline constexpr std::uintmax_t MaxWavFileBytes = 64u << 20;

// Decodes the start of a WAV file (RIFF, RIFX, RF64 or BW64 with any encoding libsndfile reads)
// at its own rate and channels, reading at most `maxSeconds` of it. On failure `error` says why,
// in a few words fit to follow the file's name.
std::optional<SoundClip> decodeWav(std::span<const unsigned char> bytes, double maxSeconds,
                                   std::string& error);

// A finished key sound from a WAV file's bytes: decoded, then made a key sound as every
// recording is (recordingKeySound).
std::optional<SoundClip> wavKeySound(std::span<const unsigned char> bytes, OutputFormat format,
                                     std::string& error);

// The same from a file; a missing or oversized file is an error too, and so is anything but a
// regular file (a FIFO or a device under the name is refused unread).
std::optional<SoundClip> loadWavKeySound(const std::filesystem::path& path, OutputFormat format,
                                         std::string& error);

}  // namespace melvanda
