#pragma once

// Key sounds from WAV recordings, read with libsndfile.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "sound/clip.h"

namespace melvanda {

// Files larger than this are refused unread: a key recording is a few hundred kilobytes.
inline constexpr std::uintmax_t MaxWavFileBytes = 64u << 20;

// Decodes the start of a WAV file (RIFF, RIFX, RF64 or BW64 with any encoding libsndfile reads)
// at its own rate and channels, reading at most `maxSeconds` of it. On failure `error` says why,
// in a few words fit to follow the file's name.
std::optional<SoundClip> decodeWav(std::span<const unsigned char> bytes, double maxSeconds,
                                   std::string& error);

// A finished key sound from a WAV file's bytes: decoded, leading silence dropped, converted to
// the output format and shaped like every key sound.
std::optional<SoundClip> wavKeySound(std::span<const unsigned char> bytes, OutputFormat format,
                                     std::string& error);

// The same from a file; a missing or oversized file is an error too.
std::optional<SoundClip> loadWavKeySound(const std::filesystem::path& path, OutputFormat format,
                                         std::string& error);

}  // namespace melvanda
