#pragma once

// Measuring sounds in tests: pitch, level, segments, and WAV files to feed the reader.

#include <filesystem>
#include <string>
#include <vector>

#include "sound/clip.h"

namespace melvanda::test {

// The strongest spectral peak of a tone is the fundamental or one of its first harmonics: low
// piano notes can have a second or third partial louder than the first.
inline constexpr double MaxHarmonicOfStrongestPeak = 8;

// The pitch of the tone between `from` and `from + length` seconds, mixed to mono: the lowest
// strong spectral peak (at least a tenth of the strongest) that has the strongest peak among its
// first MaxHarmonicOfStrongestPeak harmonics; 0 when there is no peak.
double fundamentalHz(const SoundClip& clip, double from = 0.03, double length = 0.4);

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

// Where Debian's SoundFont packages install their files; default-GM.sf2 there is whichever the
// machine has chosen.
inline const std::filesystem::path InstalledSoundFonts = "/usr/share/sounds/sf2";
// The SoundFont the tests use unless they say otherwise (Debian's timgm6mb-soundfont, installed
// by scripts/install-deps.sh).
inline constexpr const char* TestSoundFont = "TimGM6mb.sf2";

// Makes `directory` (if need be) and links the installed SoundFont `file` into it, so that a test
// uses the SoundFont it names rather than the machine's default; false when that SoundFont is
// not installed.
bool linkInstalledSoundFont(const std::string& file, const std::filesystem::path& directory);

// A fresh empty directory under the system's temporary directory.
std::filesystem::path freshTempDir(const std::string& stem);

}  // namespace melvanda::test
