#pragma once

// Judging a clicked key against the expected answer, and the numbers around an exercise: the
// note count typed by the user, the elapsed time and the result text.

#include <string>
#include <string_view>

#include "music/tables.h"
#include "panel/panel.h"

namespace melvanda {

struct NoteState;

// 3 for the treble ranges, 15 for the bass ranges: white key number n = 29 - offset - position.
inline constexpr int rangeOffset(Clef clef) {
    return clef == Clef::Treble ? 3 : 15;
}

// The 1-based white key of a staff position: treble position 1 is white key 25 (F3), bass
// position 1 is white key 13 (A1).
inline constexpr int whiteKeyNumberOf(int position, Clef clef) {
    return WhiteKeys - rangeOffset(clef) - position;
}

// A natural is answered by its white key and no black key, a sharp by the black key right of
// it, a flat by the black key left of it. There is no other enharmonic allowance.
bool isRightAnswer(const ClickedKey& clicked, const NoteState& expected, Clef clef);

// The key a MIDI key or a note heard through the microphone answers with: the panel's key of
// that pitch; with `anyOctave` ("Godta alla oktaver"), the key of that name in whichever octave
// answers `expected`, where one does. A voice or a guitar sounds in another octave than the one
// written, and a child's voice may not reach it at all.
ClickedKey keyOfPlayedNote(int midiNote, const NoteState& expected, Clef clef, bool anyOctave);

// The key that answers `expected` (for a sharp or flat, whiteKey is the black key's left
// neighbour too).
ClickedKey expectedKey(const NoteState& expected, Clef clef);

// Seconds from `start` to `now`, both read from a clock that restarts at midnight: an exercise
// that spans midnight counts the day that turned.
double elapsedSeconds(float start, float now);

// "Antal fel = 3", a line feed, "Tid =47,25 sekunder", with the given decimal separator.
std::string resultText(int wrongCount, double seconds, std::string_view decimalSeparator);

}  // namespace melvanda
