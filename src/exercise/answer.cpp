/*
 * Judges answers and formats an exercise's result. expectedKey maps an expected NoteState to the
 * panel key that answers it, and isRightAnswer checks a clicked key against the same
 * staff-position arithmetic. keyOfPlayedNote, when any octave is allowed, searches octaves of the
 * played pitch class for one that isRightAnswer accepts. resultText writes the time with two
 * decimals and a point, then swaps in the user's separator.
 */
#include "exercise/answer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "exercise/note_selection.h"

namespace melvanda {

ClickedKey expectedKey(const NoteState& expected, Clef clef) {
    const int white = whiteKeyNumberOf(expected.CurrentNote, clef);
    switch (expected.NoteAccidental) {
        case 1:
            return {white, white};
        case -1:
            // A flat's black key lies left of the white key, so both fields are white - 1. For
            // example, white key 10 flattened gives {9, 9}.
            return {white - 1, white - 1};
        default:
            return {white, ClickedKey::noBlackKey};
    }
}

ClickedKey keyOfPlayedNote(int midiNote, const NoteState& expected, Clef clef, bool anyOctave) {
    if (anyOctave) {
        // The double modulo keeps fromC in 0..11 even below LowestMidiKey: one key under it gives
        // (-1 % 12 + 12) % 12 = 11.
        const int fromC = ((midiNote - LowestMidiKey) % 12 + 12) % 12;
        // Octaves are tried upward, so the lowest one that answers wins. When none answers, the
        // played key itself is returned.
        for (int key = LowestMidiKey + fromC; key <= HighestMidiKey; key += 12) {
            if (isRightAnswer(keyOfMidiNote(key), expected, clef)) {
                return keyOfMidiNote(key);
            }
        }
    }
    return keyOfMidiNote(midiNote);
}

bool isRightAnswer(const ClickedKey& clicked, const NoteState& expected, Clef clef) {
    const int offset = rangeOffset(clef);
    switch (expected.NoteAccidental) {
        case 0:
            return clicked.blackKey == ClickedKey::noBlackKey &&
                   WhiteKeys - clicked.whiteKey - offset == expected.CurrentNote;
        case 1:
            return WhiteKeys - clicked.blackKey - offset == expected.CurrentNote;
        case -1:
            // For treble position 5, the white key is 29 - 3 - 5 = 21 and its flat is black key
            // 20, so 29 - 20 - 1 - 3 = 5.
            return WhiteKeys - clicked.blackKey - 1 - offset == expected.CurrentNote;
        default:
            return false;
    }
}

namespace {

// Always a point, whatever the C locale says; the caller puts the user's separator in its place.
// The C++ libraries without a floating-point to_chars (the browser build's) get snprintf, whose
// "C" locale is the only one there.
std::string fixedTwoDecimals(double value) {
    char buffer[350];  // the widest double written out in full
#if defined(__cpp_lib_to_chars)
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
#else
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return std::string(buffer, static_cast<std::size_t>(length));
#endif
}

}  // namespace

double elapsedSeconds(float start, float now) {
    float elapsed = now - start;
    if (elapsed < 0) {
        // For a start of 86399.5 and a now of 1.0, the elapsed time is -86398.5 + 86400 = 1.5
        // seconds.
        elapsed += 86400.0F;
    }
    return elapsed;
}

std::string resultText(int wrongCount, double seconds, std::string_view decimalSeparator) {
    std::string text = "Antal fel =";
    // A negative count gets no space, so its minus sign takes that place: "Antal fel =-1".
    text += wrongCount < 0 ? "" : " ";
    text += std::to_string(wrongCount);
    std::string time = fixedTwoDecimals(seconds);
    if (const auto point = time.find('.'); point != std::string::npos) {
        time.replace(point, 1, decimalSeparator);
    }
    text += "\nTid =" + time + " sekunder";
    return text;
}

}  // namespace melvanda
