#pragma once

// Note names in the conventions pupils say them in: the Swedish letters the program has always
// shown (C D E F G A H, with Ciss, Ess, B...), English letters (C D E F G A B, with C#, Eb,
// Bb...) and fixed do (do re mi fa sol la si, with do#, mib...). Every place that names a note
// (the answer panel, the statistics, the export, the names of chords) goes through here, so that
// the style chosen is the one shown everywhere.

#include <cstdint>
#include <string>

namespace melvanda {

enum class NameStyle : std::uint8_t {
    Swedish,  // "C D E F G A H", the default
    English,  // "C D E F G A B"
    FixedDo,  // "do re mi fa sol la si"
};

// A note by its letter's step within the octave (0 = C, 1 = D, ... 6 = H, the note a whole tone
// above A) and its alteration (-2 double flat .. +2 double sharp): "Fiss", "B", "F#", "sib".
std::string noteName(int step, int alteration, NameStyle style);

// The same with its octave. `octave` counts as the program's key sound names do: 0 is the great
// octave, so middle C is octave 2 ("C2"). Swedish and fixed do write that digit; English writes
// scientific pitch, where middle C is "C4".
std::string noteNameInOctave(int step, int alteration, int octave, NameStyle style);

}  // namespace melvanda
