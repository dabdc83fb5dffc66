// Intervals, triads and seventh chords: their spelling, their names in each style, and stacks of
// notes recognised back as what was spelled.

#include "music/chords.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace melvanda {
namespace {

// Middle C is diatonic 14; G below it 11; A below it 12; H below it 13.
constexpr Pitch C4{14, 0}, G3{11, 0}, A3{12, 0}, D4{15, 0}, H3{13, 0};

TEST(Chords, PitchesCountFromTheGreatOctavesC) {
    EXPECT_EQ(midiOf({0, 0}), 36);
    EXPECT_EQ(midiOf(C4), 60);
    EXPECT_EQ(midiOf({13, -1}), 58);  // B below middle C
    EXPECT_EQ(midiOf({-1, 0}), 35);   // the H under the great octave
    EXPECT_EQ(stepOf({-1, 0}), 6);
    EXPECT_EQ(octaveOf({-1, 0}), -1);
}

TEST(Chords, StacksAreSpelledAndNamedInEachStyle) {
    struct Row {
        Stack stack;
        std::vector<Pitch> notes;
        const char *swedish, *english, *fixedDo;
    };
    const std::vector<Row> rows{
        {{StackKind::MajorThird, C4, 0}, {C4, {16, 0}}, "Stor ters", "Major third", "Stor ters"},
        {{StackKind::MinorSecond, {16, 0}, 0},
         {{16, 0}, {17, 0}},
         "Liten sekund",
         "Minor second",
         "Liten sekund"},
        {{StackKind::AugmentedFourth, {17, 0}, 0},
         {{17, 0}, {20, 0}},
         "Överstigande kvart",
         "Augmented fourth",
         "Överstigande kvart"},
        {{StackKind::DiminishedFifth, H3, 0},
         {H3, {17, 0}},
         "Förminskad kvint",
         "Diminished fifth",
         "Förminskad kvint"},
        {{StackKind::Octave, {13, -1}, 0}, {{13, -1}, {20, -1}}, "Oktav", "Octave", "Oktav"},
        {{StackKind::MajorTriad, G3, 0}, {G3, H3, D4}, "G-dur", "G major", "Sol-dur"},
        {{StackKind::MinorTriad, A3, 1},
         {C4, {16, 0}, {19, 0}},
         "a-moll, första omvändningen",
         "A minor, first inversion",
         "la-moll, första omvändningen"},
        {{StackKind::MinorTriad, {17, 1}, 2},
         {{21, 1}, {24, 1}, {26, 0}},
         "fiss-moll, andra omvändningen",
         "F# minor, second inversion",
         "fa#-moll, andra omvändningen"},
        {{StackKind::DiminishedTriad, H3, 0},
         {H3, D4, {17, 0}},
         "h förminskad",
         "B diminished",
         "si förminskad"},
        {{StackKind::AugmentedTriad, {14, -1}, 0},
         {{14, -1}, {16, -1}, {18, 0}},
         "Cess överstigande",
         "Cb augmented",
         "Dob överstigande"},
        {{StackKind::DominantSeventh, {8, 0}, 0},
         {{8, 0}, {10, 1}, {12, 0}, {14, 0}},
         "D7",
         "D7",
         "Re7"},
        {{StackKind::DominantSeventh, {8, 0}, 3},
         {{14, 0}, {15, 0}, {17, 1}, {19, 0}},
         "D7, tredje omvändningen",
         "D7, third inversion",
         "Re7, tredje omvändningen"},
        {{StackKind::MajorSeventhChord, C4, 0},
         {C4, {16, 0}, {18, 0}, {20, 0}},
         "Cmaj7",
         "Cmaj7",
         "Domaj7"},
        {{StackKind::MinorSeventhChord, {13, -1}, 0},
         {{13, -1}, {15, -1}, {17, 0}, {19, -1}},
         "Bm7",
         "Bbm7",
         "Sibm7"},
        {{StackKind::HalfDiminishedSeventh, H3, 0},
         {H3, D4, {17, 0}, {19, 0}},
         "Hm7b5",
         "Bm7b5",
         "Sim7b5"},
        {{StackKind::DiminishedSeventh, H3, 0},
         {H3, D4, {17, 0}, {19, -1}},
         "Hdim7",
         "Bdim7",
         "Sidim7"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(notesOf(row.stack), row.notes) << row.swedish;
        EXPECT_EQ(stackName(row.stack, NameStyle::Swedish), row.swedish);
        EXPECT_EQ(stackName(row.stack, NameStyle::English), row.english);
        EXPECT_EQ(stackName(row.stack, NameStyle::FixedDo), row.fixedDo);
    }
}

// Every kind, on every letter with every single accidental, in every inversion, is recognised
// as itself from its notes in any order.
TEST(Chords, EveryStackIsRecognisedFromItsNotes) {
    int checked = 0;
    for (StackFamily family : {StackFamily::Interval, StackFamily::Triad, StackFamily::Seventh}) {
        for (StackKind kind : kindsOf(family)) {
            EXPECT_EQ(familyOf(kind), family);
            for (int diatonic = 7; diatonic < 14; ++diatonic) {
                for (int alteration = -1; alteration <= 1; ++alteration) {
                    for (int inversion = 0; inversion <= inversionsOf(kind); ++inversion) {
                        const Stack stack{kind, {diatonic, alteration}, inversion};
                        std::vector<Pitch> notes = notesOf(stack);
                        std::reverse(notes.begin(), notes.end());
                        EXPECT_EQ(recogniseStack(notes), stack) << stackName(stack, {});
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 7 * 3 * (13 + 4 * 3 + 5 * 4));
}

TEST(Chords, OpenVoicingsAreRecognisedAndOtherStacksAreNot) {
    // C major with its fifth an octave up, and in first inversion spread over two octaves.
    EXPECT_EQ(recogniseStack(std::vector<Pitch>{C4, {16, 0}, {25, 0}}),
              (Stack{StackKind::MajorTriad, C4, 0}));
    EXPECT_EQ(recogniseStack(std::vector<Pitch>{{9, 0}, {18, 0}, {21, 0}}),
              (Stack{StackKind::MajorTriad, {7, 0}, 1}));
    for (const std::vector<Pitch>& notes : std::vector<std::vector<Pitch>>{
             {C4},                                      // one note
             {C4, C4},                                  // a unison
             {C4, {14, 1}},                             // C and C sharp: same letter
             {C4, {22, 0}},                             // a ninth
             {C4, {15, 0}, {16, 0}},                    // a cluster
             {C4, {16, 0}, {18, 0}, {21, 0}},           // C major with its root doubled
             {C4, {16, 0}, {18, 1}, {20, 0}},           // C E G# H
             {C4, {15, 0}, {16, 0}, {18, 0}, {20, 0}},  // five notes
         }) {
        EXPECT_FALSE(recogniseStack(notes).has_value()) << notes.size();
    }
}

}  // namespace
}  // namespace melvanda
