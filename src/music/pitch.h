#pragma once

// Notes in one general form, for every clef and every staff: a diatonic index (the white keys
// counted from "C0", the C two octaves below middle C, as 0; middle C is 14; lower notes are
// negative) and an alteration (-1 flat, +1 sharp). A clef places the index on the staff by the
// index of its top line; a note on any staff, or several at one time, is described by these two
// numbers and the staff it stands on.

#include <cstdint>
#include <string_view>

#include "music/tables.h"

namespace melvanda {

inline constexpr int MiddleC = 14;  // the diatonic index of middle C, "C2"

struct Pitch {
    int diatonic = 0;
    int alteration = 0;
    // 0 = C, 1 = D ... 6 = H.
    int step() const { return ((diatonic % 7) + 7) % 7; }
    // The program's octave digit: 0 is the great octave (C0 to H0), middle C is in octave 2.
    int octave() const { return (diatonic - step()) / 7; }
    // The MIDI note that sounds: C0 is 36, middle C 60; E sharp sounds F.
    int midi() const;
    friend bool operator==(const Pitch&, const Pitch&) = default;
};

// The diatonic index the top line of the clef's staff sounds at: the treble clef's F (24), the
// bass clef's A (12), the alto clef's G (18), the tenor clef's E (16); the treble clef an octave
// lower sounds its top line's F an octave down (17).
constexpr int topLineDiatonic(Clef clef) {
    switch (clef) {
        case Clef::Bass:
            return 12;
        case Clef::Alto:
            return 18;
        case Clef::Tenor:
            return 16;
        case Clef::TrebleOctaveLower:
            return 17;
        case Clef::Treble:
            break;
    }
    return 24;
}
// The octave-lower treble clef is written as the treble clef and sounds an octave below it.
inline constexpr bool soundsOctaveLower(Clef clef) {
    return clef == Clef::TrebleOctaveLower;
}
// The sounding diatonic index of staff position `position` (1 = top line, +1 per step down).
constexpr int diatonicOfPosition(int position, Clef clef) {
    return topLineDiatonic(clef) - (position - 1);
}
constexpr int positionOfDiatonic(int diatonic, Clef clef) {
    return topLineDiatonic(clef) - diatonic + 1;
}

// "Diskant", "Bas", "Alt", "Tenor", "Diskant en oktav lägre".
std::string_view clefName(Clef clef);
// "diskantklav", "basklav", "altklav", "tenorklav", "diskantklav en oktav lägre".
std::string_view clefNoun(Clef clef);

// What the pupil reads from: one staff in a clef, or the grand staff ("Ackolad"), the treble
// clef's staff above the bass clef's joined by a brace.
enum class ClefChoice : std::uint8_t { Treble, Bass, Alto, Tenor, TrebleOctaveLower, Grand };
inline constexpr int ClefChoices = 6;
inline constexpr int staffCount(ClefChoice choice) {
    return choice == ClefChoice::Grand ? 2 : 1;
}
// The clef of staff `staff` (0 the upper or only one, 1 the grand staff's lower).
inline constexpr Clef clefOfStaff(ClefChoice choice, int staff) {
    return choice == ClefChoice::Grand ? (staff == 0 ? Clef::Treble : Clef::Bass)
                                       : static_cast<Clef>(choice);
}
// "Diskant", ... "Ackolad".
std::string_view clefChoiceName(ClefChoice choice);

}  // namespace melvanda
