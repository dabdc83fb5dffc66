#pragma once

// Chords of physical models synthesised here, a source of sound apart from any SoundFont: a
// piano of struck stiff strings (three to a note, slightly mistuned, their partials stretched
// sharp, the hammer's position and felt shaping them, a thump at the strike) and a guitar of
// plucked strings (Karplus-Strong, the pluck's place along the string, a body's resonances),
// strummed from the lowest string up.

#include <cstdint>
#include <vector>

#include "support/listen_corpus.h"

namespace melvanda::test {

enum class ChordModel { Piano, Guitar };

// Appends `gap` seconds of silence, then the notes struck together (a guitar's strummed, each
// string `strumMs` after the one below), sounding for `seconds`; the recording's notes get the
// chord's first note with its onset. `seed` varies the strike: velocity, mistuning, noise.
void playModelChord(Recording& recording, ChordModel model, const std::vector<int>& notes,
                    double seconds, double strumMs, std::uint32_t seed, double gap = 0.25);

}  // namespace melvanda::test
