// Sets of one's own: the presets' notes in each clef, the set's code, the ranges it may be, the
// keys of the panel it needs, and the rules of the note choice from it.

#include "exercise/note_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "exercise/note_selection.h"
#include "support/doubles.h"

namespace melvanda {
namespace {

// The set's notes by their sounding names, staff by staff, each from the top down.
std::string namesOf(const NoteSet& set) {
    std::string names;
    set.forEach([&](StaffSpot spot) {
        const Pitch p = pitchOf(set.clef, spot);
        names.append(names.empty() ? "" : " ").append(spot.staff ? "b:" : "");
        names += noteNameInOctave(p.step(), 0, p.octave(), NameStyle::Swedish);
    });
    return names;
}

TEST(NoteSets, ThePresetsHoldTheirNotesInEachClef) {
    struct Row {
        int preset;
        ClefChoice clef;
        const char* names;
    };
    for (const Row& row : {
             Row{0, ClefChoice::Alto, "F3 E3 D3 C3 H2 A2 G2 F2 E2"},
             Row{3, ClefChoice::Tenor, "E2 D2 C2 H1 A1 G1 F1 E1 D1 C1 H0 A0 G0 F0 E0 D0 C0"},
             Row{4, ClefChoice::Treble, "C4 F3 C3 G2 C2"},
             Row{4, ClefChoice::Bass, "C2 F1 C1 G0 C0"},
             Row{4, ClefChoice::Alto, "C3 G2 C2 F1 C1"},
             Row{4, ClefChoice::Tenor, "G2 C2 F1 C1 G0"},
             // Written on the treble clef's landmarks, sounding an octave lower.
             Row{4, ClefChoice::TrebleOctaveLower, "C3 F2 C2 G1 C1"},
             Row{4, ClefChoice::Grand, "C4 F3 C3 G2 C2 b:C2 b:F1 b:C1 b:G0 b:C0"},
             Row{5, ClefChoice::Alto, "G2 E2 C2 A1 F1"},
             Row{6, ClefChoice::Bass, "G1 E1 C1 A0"},
             Row{7, ClefChoice::Treble, "G4 E4 C4 A3 C2 A1 F1 D1"},
             Row{7, ClefChoice::Grand,
                 "G4 E4 C4 A3 C2 A1 F1 D1 b:H2 b:G2 b:E2 b:C2 b:E0 b:C0 b:A-1 b:F-1"},
         }) {
        SCOPED_TRACE(std::string(presetCaption(row.preset)) + " " +
                     std::string(clefChoiceName(row.clef)));
        const NoteSet set = presetSet(row.preset, row.clef);
        EXPECT_EQ(namesOf(set), row.names);
        // Each comes back from its code, and only the four ranges are ranges.
        EXPECT_EQ(NoteSet::fromCode(set.code()), set);
        EXPECT_EQ(rangeOfSet(set), row.preset < 4 ? std::optional<int>(row.preset) : std::nullopt);
    }
    for (const std::uint64_t foreign :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7} << 50, std::uint64_t{1} << 50,
          (std::uint64_t{1} << 50) | (std::uint64_t{1} << 25)}) {
        EXPECT_EQ(NoteSet::fromCode(foreign), std::nullopt) << foreign;
    }
}

TEST(NoteSets, ThePanelGrowsByWholeOctavesForTheNotesASetAsks) {
    NoteSet high;
    high.put({0, -7}, true);  // G4, four ledger lines above the treble staff
    NoteSet low;
    low.clef = ClefChoice::Bass;
    low.put({0, 17}, true);  // F-1, four below the bass staff
    NoteSet lowC;
    lowC.clef = ClefChoice::Bass;
    lowC.put({0, 13}, true);  // C0, the panel's first key: its flat is never asked
    EXPECT_EQ(panelKeysOf(high), (PanelKeys{0, 35}));
    EXPECT_EQ(panelKeysOf(low), (PanelKeys{-7, 28}));
    EXPECT_EQ(panelKeysOf(lowC), StandardPanelKeys);
    ScriptedRandom random({0.1, signRoll(-1), 0.1, signRoll(0)});
    for (int i = 0; i < 20; ++i) {
        const NoteChoice c = chooseFromSet(random, {0, 13}, lowC, "Tillfälliga förtecken");
        EXPECT_NE(c.pitch.midi(), 35) << "C flat below the panel";
    }
}

TEST(NoteSets, TheChoiceNeverRepeatsASpotUnlessTheSetHasOnlyOne) {
    const NoteSet landmarks = presetSet(LandmarksPreset, ClefChoice::Grand);
    std::vector<double> script;
    for (int k = 1; k < 98; ++k) {
        script.push_back(std::fmod(k * 0.6180339887, 1.0));  // spread evenly over [0, 1)
    }
    ScriptedRandom random(script);
    StaffSpot previous{0, 100};
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 400; ++i) {
        const NoteChoice c = chooseFromSet(random, previous, landmarks, "G-dur  E-moll  (1 #)");
        const StaffSpot spot{c.staff, c.drawnPosition};
        ASSERT_TRUE(landmarks.has(spot));
        ASSERT_NE(spot, previous);
        // G major: the F's sound F sharp unless a natural sign is drawn; nothing else moves.
        const bool f = letterOfPosition(spot.position, c.clef) == 'F';
        EXPECT_EQ(c.pitch.alteration, f && !c.naturalSign ? 1 : 0);
        EXPECT_EQ(c.naturalSign && !f, false);
        seen.insert({spot.staff, spot.position});
        previous = spot;
    }
    EXPECT_EQ(seen.size(), 10U);
    NoteSet one;
    one.clef = ClefChoice::Alto;
    one.put({0, 5}, true);
    const NoteChoice again = chooseFromSet(random, {0, 5}, one, "C-dur  A-moll");
    EXPECT_EQ(again.drawnPosition, 5);
    EXPECT_EQ(again.pitch.midi(), 60);
}

}  // namespace
}  // namespace melvanda
