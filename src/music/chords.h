#pragma once

// Intervals, triads and seventh chords as a pupil reads them: their notes spelled from a root,
// a stack of notes recognised as one of them, and their names as music teachers say them, in
// each of the program's note name styles. Pitches are clef-free: a diatonic index counts white
// keys from the great octave's C (MIDI 36), so the panel's white key w is index w and middle C
// is 14, and an alteration says how many semitones the letter is raised or lowered.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/note_names.h"
#include "music/pitch.h"

namespace melvanda {

// The letter's step within its octave (0 = C .. 6 = H) and the octave (0 = the great octave).
int stepOf(const Pitch& p);
int octaveOf(const Pitch& p);
// Its MIDI key: 36 + 12 * octave + the letter's semitones + the alteration.
int midiOf(const Pitch& p);
// The MIDI key of a letter without alteration.
int naturalMidi(int diatonic);

enum class StackFamily : std::uint8_t { Interval, Triad, Seventh };

enum class StackKind : std::uint8_t {
    MinorSecond,
    MajorSecond,
    MinorThird,
    MajorThird,
    PerfectFourth,
    AugmentedFourth,
    DiminishedFifth,
    PerfectFifth,
    MinorSixth,
    MajorSixth,
    MinorSeventh,
    MajorSeventh,
    Octave,
    MajorTriad,
    MinorTriad,
    DiminishedTriad,
    AugmentedTriad,
    DominantSeventh,
    MajorSeventhChord,
    MinorSeventhChord,
    HalfDiminishedSeventh,
    DiminishedSeventh,
};
inline constexpr int StackKindCount = 22;

StackFamily familyOf(StackKind kind);
// The kinds of a family, in the order above.
std::span<const StackKind> kindsOf(StackFamily family);
// How many inversions a kind has besides root position: none for an interval (its inversion is
// another interval), two for a triad, three for a seventh chord.
int inversionsOf(StackKind kind);

// One stack to read: its kind, its root and which chord tone is in the bass (0 root position, 1
// first inversion, ...).
struct Stack {
    StackKind kind = StackKind::MajorThird;
    Pitch root;
    int inversion = 0;
    friend bool operator==(const Stack&, const Stack&) = default;
};

// Its notes from the lowest up, within one octave of the bass: the chord tones stacked in thirds
// above the root, the lowest `inversion` of them moved up an octave.
std::vector<Pitch> notesOf(const Stack& stack);
// The same into `notes` without allocating, for choosing among thousands: how many there are.
std::size_t notesOf(const Stack& stack, std::array<Pitch, 4>& notes);

// A stack of two to four notes (any order) recognised as an interval from a second to an octave,
// or a triad or seventh chord in any inversion and voicing with no note doubled, named from the
// root at or below its bass; nothing for anything else (a unison, a cluster, a doubled note).
std::optional<Stack> recogniseStack(std::span<const Pitch> notes);

// The stack's name: "Stor ters", "G-dur", "a-moll, första omvändningen", "D7", "Hm7b5",
// "Hdim7" in Swedish; "Major third", "G major", "A minor, first inversion", "D7", "Bm7b5" in
// English; the Swedish words with do re mi in fixed do ("Sol-dur", "la-moll", "Re7").
std::string stackName(const Stack& stack, NameStyle style);

// The kind without its root, for the statistics: "Stor ters", "Molltreklang",
// "Dominantseptimackord"; in English "Major third", "Minor triad", "Dominant seventh".
std::string_view kindName(StackKind kind, NameStyle style);

}  // namespace melvanda
