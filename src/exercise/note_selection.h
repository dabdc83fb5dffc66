#pragma once

// The choice of each exercise note and its expected answer.

#include <array>
#include <cstdint>
#include <string_view>

#include "music/pitch.h"
#include "music/tables.h"

namespace melvanda {

class RandomSource;
class Staff;

// The expected answer, carried from note to note: the previous position is what the next note
// must differ from.
struct NoteState {
    // Staff position of the expected answer's white key (after any respelling).
    std::int16_t CurrentNote = 0;
    // -1: the black key left of that white key, 0: the white key, +1: the black key right of it.
    std::int16_t NoteAccidental = 0;
    // The letter of the drawn position.
    char NoteName = 0;
};

struct NoteChoice {
    int drawnPosition = 0;     // where the head stands
    int drawnAccidental = 0;   // the sign drawn beside the head: -1 flat, 0 none, +1 sharp
    bool naturalSign = false;  // a natural sign cancels the key signature for this note
    NoteState answer;
    // The same note in the form every clef and staff shares: the staff it stands on (1: the
    // grand staff's lower), that staff's clef, and the pitch it sounds at, the key signature's
    // sign included.
    int staff = 0;
    Clef clef = Clef::Treble;
    Pitch pitch{};
};

// The expected answer of the note at `position` of `clef` sounding `alteration` (-1, 0, +1):
// its white key and the black key beside it, E sharp and H sharp the white key above, C flat and
// F flat the one below.
NoteState answerOf(int position, int alteration, Clef clef);

// Positions of a range: 1..9 for the small range, -3..13 for the large one.
inline constexpr int lowestPosition(int rangeSize) {
    return rangeSize == LargeRangeSize ? -3 : 1;
}
inline constexpr int highestPosition(int rangeSize) {
    return rangeSize == LargeRangeSize ? 13 : rangeSize;
}

// How much more often than its normal share each note is drawn while the pupil practises hard
// notes: a weight for each staff position -7..17 of each staff (the grand staff has two) and how
// its letter sounds (-1 flat, 0 natural, +1 sharp, the key signature's sign included; see
// weights in progress/). 1 is the normal share.
struct NoteWeights {
    static constexpr int LowestPosition = -7;
    static constexpr int Positions = 25;
    NoteWeights() { values.fill(1.0); }
    double of(int position, int alteration) const { return of(0, position, alteration); }
    double of(int staff, int position, int alteration) const {
        return values[slot(staff, position, alteration)];
    }
    void set(int position, int alteration, double weight) { set(0, position, alteration, weight); }
    void set(int staff, int position, int alteration, double weight) {
        values[slot(staff, position, alteration)] = weight;
    }
    static std::size_t slot(int position, int alteration) { return slot(0, position, alteration); }
    static std::size_t slot(int staff, int position, int alteration) {
        return static_cast<std::size_t>(((staff * Positions) + position - LowestPosition) * 3 +
                                        alteration + 1);
    }
    std::array<double, 2 * Positions * 3> values;
};

// Draws a position of the range other than `previousNote`, then its accidental: in the
// random-accidental mode one third each flat, none, sharp; in a key whose signature holds the
// letter, the key's sharp or flat two times in three and a natural sign one time in three.
// Sharps and flats without a black key of their own are respelled as the neighbouring white key.
// One or more numbers are drawn for the position, then exactly one for the accidental.
// A note whose answer would lie off the answer keyboard is drawn again from the start.
NoteChoice chooseNote(RandomSource& random, int previousNote, int rangeSize, Clef clef,
                      std::string_view keyText);

// The same choice with `weights`: each note the rules above allow (not on `previousNote`, on the
// keyboard, with the signs the key or the random mode gives) is drawn with its normal chance
// times its weight, from exactly one random number. Null weights draw as chooseNote above, number
// for number.
NoteChoice chooseNote(RandomSource& random, int previousNote, int rangeSize, Clef clef,
                      std::string_view keyText, const NoteWeights* weights);

// Whether the keyboard of 29 white keys has the key that answers `answer` in `clef`.
bool answerOnKeyboard(const NoteState& answer, Clef clef);

// The white keys (1-based, first..last) under every answer a range can ask for in any key of the
// key list: a black key counts with the white keys on both sides of it, so `last` is 30 where
// the top C's C sharp can be asked for.
struct WhiteKeySpan {
    int first = 0;
    int last = 0;
    friend bool operator==(const WhiteKeySpan&, const WhiteKeySpan&) = default;
};
WhiteKeySpan answerKeySpan(int rangeSize, Clef clef);

// The next exercise note: redraws the staff with the key signature, draws the chosen note with
// its sign or natural sign, and leaves its expected answer in `state`.
NoteChoice Rita_Not(Staff& staff, RandomSource& random, NoteState& state, std::string_view keyText,
                    int rangeSize, Clef clef, const NoteWeights* weights = nullptr);

}  // namespace melvanda
