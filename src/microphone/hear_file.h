#pragma once

// melvanda --hear FILE: the notes the microphone would hear in a recording, for a teacher trying
// one, and for the tests and the benchmark.

#include <cstdio>
#include <filesystem>

namespace melvanda {

// Prints one line per note heard in the WAV file, "<onset in ms> <MIDI note>", on `out`, and
// returns 0; a file that cannot be read (missing, not a WAV file, too large) costs one line on
// `err` and returns 1.
int hearFile(const std::filesystem::path& path, std::FILE* out, std::FILE* err);

}  // namespace melvanda
