// Spelling, recognising and naming intervals, triads and seventh chords.

#include "music/chords.h"

#include <algorithm>
#include <cctype>

namespace melvanda {

namespace {

// Semitones above C of each natural letter in its octave, indexed by step 0 to 6.
constexpr std::array<int, 7> LetterSemitones{0, 2, 4, 5, 7, 9, 11};

// Division rounded down rather than toward zero, for a positive b: floorDiv(-1, 7) gives -((1 + 6)
// / 7) = -1, where -1 / 7 would give 0. This lets letters below the great octave's C get octave -1
// and step 6.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A chord tone above the root: white-key steps and semitones.
struct Tone {
    // White-key letters above the root, so 2 is a third. Together with semitones this fixes the
    // spelling: {2, 3} is a minor third and {1, 3} is not.
    int steps;
    int semitones;
};

// Shapes holds one row per kind and is indexed by the kind's enum value, so its rows must stay in
// the enum's order.
struct Shape {
    StackKind kind;
    StackFamily family;
    int tones;                  // besides the root
    std::array<Tone, 3> above;  // the tones above the root, lowest first
};

// Thirds stacked on the root, or for an interval its one tone.
constexpr std::array<Shape, StackKindCount> Shapes{{
    {StackKind::MinorSecond, StackFamily::Interval, 1, {{{1, 1}}}},
    {StackKind::MajorSecond, StackFamily::Interval, 1, {{{1, 2}}}},
    {StackKind::MinorThird, StackFamily::Interval, 1, {{{2, 3}}}},
    {StackKind::MajorThird, StackFamily::Interval, 1, {{{2, 4}}}},
    {StackKind::PerfectFourth, StackFamily::Interval, 1, {{{3, 5}}}},
    {StackKind::AugmentedFourth, StackFamily::Interval, 1, {{{3, 6}}}},
    {StackKind::DiminishedFifth, StackFamily::Interval, 1, {{{4, 6}}}},
    {StackKind::PerfectFifth, StackFamily::Interval, 1, {{{4, 7}}}},
    {StackKind::MinorSixth, StackFamily::Interval, 1, {{{5, 8}}}},
    {StackKind::MajorSixth, StackFamily::Interval, 1, {{{5, 9}}}},
    {StackKind::MinorSeventh, StackFamily::Interval, 1, {{{6, 10}}}},
    {StackKind::MajorSeventh, StackFamily::Interval, 1, {{{6, 11}}}},
    {StackKind::Octave, StackFamily::Interval, 1, {{{7, 12}}}},
    {StackKind::MajorTriad, StackFamily::Triad, 2, {{{2, 4}, {4, 7}}}},
    {StackKind::MinorTriad, StackFamily::Triad, 2, {{{2, 3}, {4, 7}}}},
    {StackKind::DiminishedTriad, StackFamily::Triad, 2, {{{2, 3}, {4, 6}}}},
    {StackKind::AugmentedTriad, StackFamily::Triad, 2, {{{2, 4}, {4, 8}}}},
    {StackKind::DominantSeventh, StackFamily::Seventh, 3, {{{2, 4}, {4, 7}, {6, 10}}}},
    {StackKind::MajorSeventhChord, StackFamily::Seventh, 3, {{{2, 4}, {4, 7}, {6, 11}}}},
    {StackKind::MinorSeventhChord, StackFamily::Seventh, 3, {{{2, 3}, {4, 7}, {6, 10}}}},
    {StackKind::HalfDiminishedSeventh, StackFamily::Seventh, 3, {{{2, 3}, {4, 6}, {6, 10}}}},
    {StackKind::DiminishedSeventh, StackFamily::Seventh, 3, {{{2, 3}, {4, 6}, {6, 9}}}},
}};

// Kept in enum order. kindsOf() slices it at fixed offsets (13 intervals, 4 triads, 5 sevenths),
// so adding a kind means changing both.
constexpr std::array<StackKind, StackKindCount> AllKinds{
    StackKind::MinorSecond,
    StackKind::MajorSecond,
    StackKind::MinorThird,
    StackKind::MajorThird,
    StackKind::PerfectFourth,
    StackKind::AugmentedFourth,
    StackKind::DiminishedFifth,
    StackKind::PerfectFifth,
    StackKind::MinorSixth,
    StackKind::MajorSixth,
    StackKind::MinorSeventh,
    StackKind::MajorSeventh,
    StackKind::Octave,
    StackKind::MajorTriad,
    StackKind::MinorTriad,
    StackKind::DiminishedTriad,
    StackKind::AugmentedTriad,
    StackKind::DominantSeventh,
    StackKind::MajorSeventhChord,
    StackKind::MinorSeventhChord,
    StackKind::HalfDiminishedSeventh,
    StackKind::DiminishedSeventh,
};

// Indexes by the enum value with no range check, relying on Shapes being in enum order.
const Shape& shapeOf(StackKind kind) {
    return Shapes[static_cast<std::size_t>(kind)];
}

// The tone's letter is the root's letter plus steps, and its alteration is whatever makes its key
// the root's key plus semitones. For root E (diatonic 2, key 40) and {2, 4}: diatonic 4 is G,
// natural key 43, alteration 40 + 4 - 43 = 1, giving G sharp and not A flat.
Pitch above(const Pitch& root, const Tone& tone) {
    const int diatonic = root.diatonic + tone.steps;
    return {diatonic, midiOf(root) + tone.semitones - naturalMidi(diatonic)};
}

// One note name style's vocabulary. intervals is indexed by the interval kinds' enum values 0 to
// 12, the four words are appended after the root's name, and inversions is indexed by inversion
// minus one.
struct Words {
    std::array<std::string_view, 13> intervals;
    std::string_view major, minor, diminished, augmented;
    std::array<std::string_view, 3> inversions;
};

constexpr Words Swedish{
    {"Liten sekund", "Stor sekund", "Liten ters", "Stor ters", "Ren kvart", "Överstigande kvart",
     "Förminskad kvint", "Ren kvint", "Liten sext", "Stor sext", "Liten septima", "Stor septima",
     "Oktav"},
    "-dur",
    "-moll",
    " förminskad",
    " överstigande",
    {"första omvändningen", "andra omvändningen", "tredje omvändningen"},
};

constexpr Words English{
    {"Minor second", "Major second", "Minor third", "Major third", "Perfect fourth",
     "Augmented fourth", "Diminished fifth", "Perfect fifth", "Minor sixth", "Major sixth",
     "Minor seventh", "Major seventh", "Octave"},
    " major",
    " minor",
    " diminished",
    " augmented",
    {"first inversion", "second inversion", "third inversion"},
};

// Changes only the first byte; an empty name comes back empty.
std::string lowered(std::string name) {
    if (!name.empty()) {
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    }
    return name;
}

std::string capitalised(std::string name) {
    if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return name;
}

}  // namespace

// The letter's step, never negative: diatonic -1 gives -1 - 7 * (-1) = 6, the H below the great
// octave's C.
int stepOf(const Pitch& p) {
    return p.diatonic - 7 * floorDiv(p.diatonic, 7);
}

int octaveOf(const Pitch& p) {
    return floorDiv(p.diatonic, 7);
}

// For diatonic 14: octave 2, step 0, so 36 + 24 + 0 = 60, middle C. For -1: octave -1, step 6, so
// 36 - 12 + 11 = 35.
int naturalMidi(int diatonic) {
    const int octave = floorDiv(diatonic, 7);
    return 36 + 12 * octave + LetterSemitones[static_cast<std::size_t>(diatonic - 7 * octave)];
}

int midiOf(const Pitch& p) {
    return naturalMidi(p.diatonic) + p.alteration;
}

StackFamily familyOf(StackKind kind) {
    return shapeOf(kind).family;
}

// Offsets into AllKinds. The Seventh case breaks out to the last return, so the sevenths are also
// what any other value yields.
std::span<const StackKind> kindsOf(StackFamily family) {
    const std::span<const StackKind> all(AllKinds);
    switch (family) {
        case StackFamily::Interval:
            return all.subspan(0, 13);
        case StackFamily::Triad:
            return all.subspan(13, 4);
        case StackFamily::Seventh:
            break;
    }
    return all.subspan(17, 5);
}

// A chord's inversion count is its number of tones above the root: 2 for a triad and 3 for a
// seventh chord.
int inversionsOf(StackKind kind) {
    const Shape& shape = shapeOf(kind);
    return shape.family == StackFamily::Interval ? 0 : shape.tones;
}

// Spells the chord in root position, then rotates it so that chord tone number `inversion` is in
// the bass. The tones rotated past the end are raised an octave. For C major (C at 14) in first
// inversion, tones C E G become E, G and C at 21. Entries of notes past the returned count are
// left untouched.
std::size_t notesOf(const Stack& stack, std::array<Pitch, 4>& notes) {
    const Shape& shape = shapeOf(stack.kind);
    const auto count = static_cast<std::size_t>(shape.tones) + 1;
    // Only the first element is the root; the others are filled in below.
    std::array<Pitch, 4> tones{stack.root};
    for (std::size_t i = 1; i < count; ++i) {
        tones[i] = above(stack.root, shape.above[i - 1]);
    }
    // Clamped, so an interval is always in root position and an out-of-range inversion can never
    // index past the tones.
    const auto inversion =
        static_cast<std::size_t>(std::clamp(stack.inversion, 0, inversionsOf(stack.kind)));
    for (std::size_t i = 0; i < count; ++i) {
        notes[i] = tones[(i + inversion) % count];
        if (i + inversion >= count) {
            notes[i].diatonic += 7;
        }
    }
    return count;
}

// Copies just the filled part of the fixed array.
std::vector<Pitch> notesOf(const Stack& stack) {
    std::array<Pitch, 4> notes;
    return {notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(notesOf(stack, notes))};
}

std::optional<Stack> recogniseStack(std::span<const Pitch> notes) {
    // Fewer than two or more than four notes can be no interval or chord.
    if (notes.size() < 2 || notes.size() > 4) {
        return std::nullopt;
    }
    std::vector<Pitch> sorted(notes.begin(), notes.end());
    // Sorted by letter, then by key for equal letters, so the bass is the lowest written letter,
    // which is how inversions are counted below.
    std::sort(sorted.begin(), sorted.end(), [](const Pitch& a, const Pitch& b) {
        return a.diatonic != b.diatonic ? a.diatonic < b.diatonic : midiOf(a) < midiOf(b);
    });
    const Pitch& bass = sorted.front();
    if (sorted.size() == 2) {
        // A two-note stack must match an interval's steps and semitones exactly. A unison (0
        // steps), anything wider than an octave, and an enharmonic spelling such as {1, 3} match
        // nothing.
        const Tone tone{sorted[1].diatonic - bass.diatonic, midiOf(sorted[1]) - midiOf(bass)};
        for (StackKind kind : kindsOf(StackFamily::Interval)) {
            const Tone& t = shapeOf(kind).above[0];
            if (t.steps == tone.steps && t.semitones == tone.semitones) {
                return Stack{kind, bass, 0};
            }
        }
        return std::nullopt;
    }
    // Each note in turn as the root: the others, brought within the octave above it, must be
    // the shape's tones, each once.
    for (const Pitch& root : sorted) {
        std::vector<Tone> tones;
        for (const Pitch& p : sorted) {
            if (&p == &root) {
                continue;
            }
            // Each other note is folded into the octave above this root by rounding its letter
            // distance down to whole octaves. A tenth above becomes a third, and a note 2 letters
            // below becomes 5 above with 12 semitones added.
            const int steps = p.diatonic - root.diatonic;
            const int octaves = floorDiv(steps, 7);
            tones.push_back({steps - 7 * octaves, midiOf(p) - midiOf(root) - 12 * octaves});
        }
        // Sorted by steps so it lines up with the shape's lowest-first tones. A doubled note
        // leaves a 0-step or repeated tone, which no shape contains, so it fails for every root.
        std::sort(tones.begin(), tones.end(),
                  [](const Tone& a, const Tone& b) { return a.steps < b.steps; });
        for (StackKind kind :
             kindsOf(sorted.size() == 3 ? StackFamily::Triad : StackFamily::Seventh)) {
            const Shape& shape = shapeOf(kind);
            const bool same = std::equal(
                tones.begin(), tones.end(), shape.above.begin(), [](const Tone& a, const Tone& b) {
                    return a.steps == b.steps && a.semitones == b.semitones;
                });
            if (!same) {
                continue;
            }
            // The bass's chord tone: root 0, third 1, fifth 2, seventh 3.
            const int bassSteps = bass.diatonic - root.diatonic;
            // Letter distance from root to bass within the octave, halved: 0, 2, 4 and 6 steps
            // give 0 to 3. For E G C, the root is C and the bass E is 2 steps above it, so it is
            // the first inversion.
            const int inversion = (bassSteps - 7 * floorDiv(bassSteps, 7)) / 2;
            // The root named at or below the bass, as notesOf() counts from it.
            Pitch lowestRoot = root;
            // Moves the root down by whole octaves until it is at or below the bass. With bass E
            // at 16 and root C at 21, (21 - 16 + 6) / 7 rounds to 1, so the root becomes C at 14.
            // A root already at the bass's letter stays put.
            lowestRoot.diatonic -= 7 * floorDiv(root.diatonic - bass.diatonic + 6, 7);
            return Stack{kind, lowestRoot, inversion};
        }
    }
    return std::nullopt;
}

std::string stackName(const Stack& stack, NameStyle style) {
    // Any style but English takes the Swedish words; the root's spelling still comes from
    // noteName() in the given style.
    const Words& words = style == NameStyle::English ? English : Swedish;
    const StackKind kind = stack.kind;
    // An interval is named without its root, by its enum index into the word list.
    if (familyOf(kind) == StackFamily::Interval) {
        return std::string(words.intervals[static_cast<std::size_t>(kind)]);
    }
    const std::string root =
        capitalised(noteName(stepOf(stack.root), stack.root.alteration, style));
    std::string name;
    switch (kind) {
        case StackKind::MajorTriad:
            name = root + std::string(words.major);
            break;
        // Swedish writes minor and diminished keys and chords with a small letter.
        case StackKind::MinorTriad:
            name = (style == NameStyle::English ? root : lowered(root)) + std::string(words.minor);
            break;
        case StackKind::DiminishedTriad:
            name = (style == NameStyle::English ? root : lowered(root)) +
                   std::string(words.diminished);
            break;
        case StackKind::AugmentedTriad:
            name = root + std::string(words.augmented);
            break;
        // Seventh chords by their chord symbols, which every convention writes alike.
        case StackKind::DominantSeventh:
            name = root + "7";
            break;
        case StackKind::MajorSeventhChord:
            name = root + "maj7";
            break;
        case StackKind::MinorSeventhChord:
            name = root + "m7";
            break;
        case StackKind::HalfDiminishedSeventh:
            name = root + "m7b5";
            break;
        case StackKind::DiminishedSeventh:
            name = root + "dim7";
            break;
        // Reached only by interval kinds, which have already returned.
        default:
            break;
    }
    // The inversion is named only within 1 to inversionsOf(), so root position and out-of-range
    // values add nothing.
    if (stack.inversion > 0 && stack.inversion <= inversionsOf(kind)) {
        name += ", ";
        name += words.inversions[static_cast<std::size_t>(stack.inversion - 1)];
    }
    return name;
}

std::string_view kindName(StackKind kind, NameStyle style) {
    if (familyOf(kind) == StackFamily::Interval) {
        const Words& words = style == NameStyle::English ? English : Swedish;
        return words.intervals[static_cast<std::size_t>(kind)];
    }
    static constexpr std::array<std::string_view, 9> swedish{"Durtreklang",
                                                             "Molltreklang",
                                                             "Förminskad treklang",
                                                             "Överstigande treklang",
                                                             "Dominantseptimackord",
                                                             "Stort septimackord",
                                                             "Mollseptimackord",
                                                             "Halvförminskat septimackord",
                                                             "Förminskat septimackord"};
    // "chord": the intervals have a minor and a major seventh too.
    static constexpr std::array<std::string_view, 9> english{"Major triad",
                                                             "Minor triad",
                                                             "Diminished triad",
                                                             "Augmented triad",
                                                             "Dominant seventh chord",
                                                             "Major seventh chord",
                                                             "Minor seventh chord",
                                                             "Half-diminished seventh chord",
                                                             "Diminished seventh chord"};
    // Index 0 to 8 among the chords. It relies on the nine chord kinds being the enum's last
    // values, in the lists' order.
    const auto chord =
        static_cast<std::size_t>(kind) - static_cast<std::size_t>(StackKind::MajorTriad);
    return (style == NameStyle::English ? english : swedish)[chord];
}

}  // namespace melvanda
