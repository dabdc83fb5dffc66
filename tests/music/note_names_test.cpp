// Note names in each style, with and without the octave.

#include "music/note_names.h"

#include <gtest/gtest.h>

namespace melvanda {
namespace {

// The rows cover alterations from -2 to 2, with steps counted from C (0) to H (6). Step 6 is H in
// Swedish but B in English, and step 6 lowered is B in Swedish but Bb in English.
TEST(NoteNames, EachStyleSpellsEachAlteration) {
    struct Row {
        int step, alteration;
        const char *swedish, *english, *fixedDo;
    };
    for (const Row& row : {
             Row{0, 0, "C", "C", "do"},
             Row{0, 1, "Ciss", "C#", "do#"},
             Row{1, -1, "Dess", "Db", "reb"},
             Row{2, -1, "Ess", "Eb", "mib"},
             Row{2, 1, "Eiss", "E#", "mi#"},
             Row{5, -1, "Ass", "Ab", "lab"},
             Row{6, 0, "H", "B", "si"},
             Row{6, -1, "B", "Bb", "sib"},
             Row{6, -2, "Bess", "Bbb", "sibb"},
             Row{3, 2, "Fississ", "F##", "fa##"},
             Row{2, -2, "Essess", "Ebb", "mibb"},
         }) {
        EXPECT_EQ(noteName(row.step, row.alteration, NameStyle::Swedish), row.swedish);
        EXPECT_EQ(noteName(row.step, row.alteration, NameStyle::English), row.english);
        EXPECT_EQ(noteName(row.step, row.alteration, NameStyle::FixedDo), row.fixedDo);
    }
}

// Swedish and fixed-do print the octave number as given. English adds two, so octave 2 prints as
// C4 and octave 0 as Bb2.
TEST(NoteNames, OctavesAreTheProgramsOwnExceptInEnglish) {
    EXPECT_EQ(noteNameInOctave(0, 0, 2, NameStyle::Swedish), "C2");
    EXPECT_EQ(noteNameInOctave(3, 1, 2, NameStyle::Swedish), "Fiss2");
    EXPECT_EQ(noteNameInOctave(0, 0, 2, NameStyle::English), "C4");
    EXPECT_EQ(noteNameInOctave(6, -1, 0, NameStyle::English), "Bb2");
    EXPECT_EQ(noteNameInOctave(4, 0, 3, NameStyle::FixedDo), "sol3");
}

}  // namespace
}  // namespace melvanda
