#pragma once

// Measuring sounds in tests: pitch, level, segments, and WAV files to feed the reader.

#include <filesystem>
#include <string>
#include <vector>

#include "sound/clip.h"

namespace melvanda::test {

// The frequency of the lowest strong spectral peak (at least a tenth of the strongest) of the
// tone between `from` and `from + length` seconds, mixed to mono; 0 when there is none. Low
// piano notes can have a second partial louder than the first, so the loudest peak is not the
// pitch.
double lowestStrongPeakHz(const SoundClip& clip, double from = 0.03, double length = 0.4);

double centsBetween(double hz, double referenceHz);

// Root mean square of frames [first, first + count), all channels.
double rmsOf(const SoundClip& clip, std::size_t first, std::size_t count);

// Stretches of sound separated by at least `gapSeconds` of near-silence (below -60 dBFS), as
// [first frame, end frame) pairs.
std::vector<std::pair<std::size_t, std::size_t>> soundSegments(const SoundClip& clip,
                                                               double gapSeconds = 0.01);

// A clip of frames [first, end).
SoundClip sliceOf(const SoundClip& clip, std::size_t first, std::size_t end);

// A decaying tone with a few harmonics, like a plucked or struck string, at `hz`.
SoundClip stringTone(double hz, unsigned rate, unsigned channels, double seconds,
                     double leadingSilence = 0.0);

// Writes a 16-bit PCM WAV, or a 32-bit float one; returns false when it cannot.
bool writeWav(const std::filesystem::path& path, const SoundClip& clip, bool asFloat = false);
// Reads any sound file libsndfile knows into a float clip (empty clip on failure).
SoundClip readSoundFile(const std::filesystem::path& path);

// A fresh empty directory under the system's temporary directory.
std::filesystem::path freshTempDir(const std::string& stem);

}  // namespace melvanda::test
