// A set of one's own in the window, without any toolkit: the chooser's "OK" and "Avbryt" and
// what they leave on the staff, the clef-and-range buttons and the panel; the note names of
// each style on the panel; and the octave-lower treble clef judged at the pitch it sounds from
// every way of answering.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "progress/recorder.h"
#include "progress/serial.h"
#include "progress/statistics.h"
#include "progress/store.h"
#include "support/doubles.h"
#include "support/recording_surface.h"
#include "window/form.h"

namespace melvanda {
namespace {

class Rig : public FormSkin {
  public:
    Rig() {
        for (const char* name : {"G-Klav.gif", "F-Klav.gif", "Alt-Klav.gif", "G8-Klav.gif"}) {
            auto p = std::make_shared<Picture>();
            p->width = 368;
            p->height = 226;
            p->origin = name;
            pictures.pictures[name] = p;
        }
        form.Form_Load();
        form.setRecorder(&recorder);
    }

    // What the user does in the chooser: presses on it, then "OK" (true) or "Avbryt".
    std::function<void(NoteChooser&)> inChooser;
    bool ok = true;
    std::vector<int> rangesShown;
    std::vector<std::pair<std::string, bool>> checks;
    std::string description;
    int refusals = 0;
    StatisticsChoice statistics;

    RecordingSurface window, picture;
    ScriptedRandom random{{0.5, 0.1, 0.9, 0.3, 0.7, 0.05, 0.55, 0.25, 0.8, 0.45, 0.15, 0.65}};
    FakeClock clock;
    RecordingSound sound;
    RecordingMessageBox boxes;
    FakePictureLoader pictures;
    MemoryStore store;
    ProgressRecorder recorder{store};
    Form form{window, picture, FormPorts{random, clock, sound, boxes, pictures}, *this,
              [] { return std::string(","); }};

    void choose(const std::function<void(NoteChooser&)>& presses, bool okay) {
        inChooser = presses;
        ok = okay;
        form.handle(Event::command("mnuChooseNotes"));
    }
    static void press(NoteChooser& chooser, Point at) { chooser.press(at.x, at.y); }

  private:
    ControlState controls() const override { return {"C-dur  A-moll", false}; }
    std::string noteCountText() const override { return "3"; }
    void showWindow() override {}
    void fillKeyList(std::span<const std::string_view>, std::string_view) override {}
    void focusStartButton() override {}
    void showRightCount(std::string_view) override {}
    void showWrongCount(std::string_view) override {}
    void showFeedback(const Feedback&) override {}
    void noteCountRefused() override {}
    void describePanel(std::string_view text) override { description = text; }
    void close() override {}
    void showStatistics(const ProgressStore&, const StatisticsChoice& choice,
                        Closed closed) override {
        statistics = choice;
        closed();
    }
    void exportResults(const ProgressStore&, std::function<void(std::string)> done) override {
        done({});
    }
    void showMenuCheck(std::string_view item, bool on) override {
        checks.emplace_back(std::string(item), on);
    }
    void showRange(int range) override { rangesShown.push_back(range); }
    void showNoteChooser(NoteChooser& chooser, Chosen closed) override {
        inChooser(chooser);
        // "OK" closes the dialog only once the chooser accepts the set.
        while (ok && !chooser.accept()) {
            ++refusals;
            press(chooser, chooser.presetButton(1).centre());
        }
        closed(ok);
    }
};

TEST(NoteChooser, OkPractisesTheSetFromTheNextExerciseAndAvbrytLeavesEverythingAsItWas) {
    struct Row {
        const char* what;
        std::function<void(NoteChooser&)> presses;
        bool ok;
        int range;         // in force afterwards
        int refusals;      // "OK" on an empty set
        const char* clef;  // the staff's background picture, "" for none
        const char* says;  // the answer panel's description
        PanelKeys keys;
    };
    const auto alto = [](NoteChooser& c) {
        Rig::press(c, c.clefButton(ClefChoice::Alto).centre());
        Rig::press(c, c.presetButton(LandmarksPreset).centre());
    };
    for (const Row& row : {
             Row{"alto landmarks", alto, true, OwnSetRange, 0, "Alt-Klav.gif",
                 "Övar: Landmärken i altklav", StandardPanelKeys},
             Row{"the same, cancelled", alto, false, 2, 0, "G-Klav.gif", "", StandardPanelKeys},
             Row{"nothing chosen, then the small bass range",
                 [](NoteChooser& c) { Rig::press(c, c.presetButton(Presets).centre()); }, true, 1,
                 1, "F-Klav.gif", "", StandardPanelKeys},
             Row{"one note clicked out of the large treble range",
                 [](NoteChooser& c) {
                     Rig::press(c, c.head({0, 13}));
                 },
                 true, OwnSetRange, 0, "G-Klav.gif",
                 "Övar: Egna toner i diskantklav: 16 toner från H1 till C4", StandardPanelKeys},
             Row{"the treble clef's ledger lines, four above and below",
                 [](NoteChooser& c) { Rig::press(c, c.presetButton(7).centre()); }, true,
                 OwnSetRange, 0, "", "Övar: Hjälplinjer i diskantklav", PanelKeys{0, 35}},
         }) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.window.forget();
        rig.form.handle(Event::command("Command1"));
        ASSERT_EQ(rig.form.state().ExerciseRunning, 1);
        const std::size_t drawn = rig.window.ops().size();
        rig.choose(row.presses, row.ok);
        EXPECT_EQ(rig.refusals, row.refusals);
        EXPECT_EQ(rig.form.range(), row.range);
        EXPECT_EQ(rig.description, row.says);
        EXPECT_EQ(rig.form.panel().keys(), row.keys);
        EXPECT_FALSE(rig.form.busy());
        if (!row.ok) {
            // Nothing changed: the exercise runs on, nothing was drawn, no button was touched.
            EXPECT_EQ(rig.form.state().ExerciseRunning, 1);
            EXPECT_EQ(rig.window.ops().size(), drawn);
            EXPECT_TRUE(rig.rangesShown.empty());
            continue;
        }
        // The exercise stops; the buttons show the range, or none for a set of one's own.
        EXPECT_EQ(rig.form.state().ExerciseRunning, 0);
        EXPECT_EQ(rig.rangesShown, std::vector<int>{row.range});
        const auto& background = rig.window.picture();
        EXPECT_EQ(background ? background->origin : "", row.clef);
        // The next exercise asks the set's notes, and the statistics are of the set.
        rig.form.handle(Event::command("Command1"));
        const NoteChoice& asked = rig.form.state().SetNote;
        rig.form.handle(Event::command("mnuStatistics"));
        EXPECT_EQ(rig.statistics.range, row.range);
        if (row.range == OwnSetRange) {
            EXPECT_TRUE(rig.form.set().has({asked.staff, asked.drawnPosition}));
            EXPECT_EQ(rig.statistics.set, rig.form.set().code());
        } else {
            EXPECT_EQ(rig.statistics.set, 0U);
        }
    }
}

TEST(NoteNames, ThePanelNamesItsKeysInTheStyleChosen) {
    struct Row {
        const char* item;
        std::vector<std::string> firstColumns;  // the first seven columns' names
        std::vector<std::string> captions;      // the octaves'
    };
    for (const Row& row : {
             Row{"mnuNamesEnglish",
                 {"C", "D", "E", "F", "G", "A", "B"},
                 {"C2", "C3", "C4", "C5", "C6"}},
             Row{"mnuNamesFixedDo",
                 {"do", "re", "mi", "fa", "sol", "la", "si"},
                 {"Stora oktaven", "Lilla oktaven", "Ett-strukna oktaven", "Två-strukna oktaven",
                  ""}},
             Row{"mnuNamesSwedish",
                 {"C", "D", "E", "F", "G", "A", "H"},
                 {"Stora oktaven", "Lilla oktaven", "Ett-strukna oktaven", "Två-strukna oktaven",
                  ""}},
         }) {
        SCOPED_TRACE(row.item);
        Rig rig;
        rig.form.handle(Event::command(row.item));
        std::vector<std::string> names;
        std::vector<std::string> captions;
        for (const DrawOp& op : rig.picture.sinceClear()) {
            if (op.kind == DrawOp::Kind::Text) {
                // The names in their row, the octaves' captions above.
                (op.a.y < 1.3 ? names : captions).push_back(op.text);
            }
        }
        ASSERT_EQ(names.size(), 29U);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), row.firstColumns);
        EXPECT_EQ(names.back(), row.firstColumns.front());
        EXPECT_EQ(captions, row.captions);
        // The item chosen shows its mark and the others none.
        int marked = 0;
        for (const auto& [item, on] : rig.checks) {
            marked += on ? 1 : 0;
            EXPECT_EQ(on, item == row.item) << item;
        }
        EXPECT_EQ(marked, 1);
    }
}

TEST(OctaveLowerTreble, IsJudgedAtThePitchItSoundsFromEveryWayOfAnswering) {
    // The second line, written G4, sounds G3 (MIDI 55), a key of the "Lilla oktaven".
    const auto g = [](NoteChooser& c) {
        Rig::press(c, c.clefButton(ClefChoice::TrebleOctaveLower).centre());
        Rig::press(c, c.presetButton(Presets).centre());
        Rig::press(c, c.head({0, 7}));
    };
    struct Row {
        const char* what;
        Event event;
        bool anyOctave;
        bool right;
    };
    const double g3 = 11.5;  // panel units: the white key G of the small octave
    for (const Row& row : {
             Row{"the panel's G3", Event::press(g3, 0.2), false, true},
             Row{"the panel's G4, where it is written", Event::press(g3 + 7, 0.2), false, false},
             Row{"MIDI 55", Event::midiKey(55), false, true},
             Row{"MIDI 67", Event::midiKey(67), false, false},
             Row{"sung G3", Event::heardNote(55), false, true},
             Row{"sung G4", Event::heardNote(67), false, false},
             Row{"sung G4, any octave", Event::heardNote(67), true, true},
             Row{"MIDI 67, any octave: keys keep their octave", Event::midiKey(67), true, false},
         }) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.choose(g, true);
        if (row.anyOctave) {
            rig.form.handle(Event::command("mnuAnyOctave"));
        }
        rig.form.handle(Event::command("Command1"));
        ASSERT_EQ(rig.form.state().SetNote.pitch.midi(), 55);
        rig.form.handle(row.event);
        EXPECT_EQ(rig.form.state().CorrectCount, row.right ? 1 : 0);
        EXPECT_EQ(rig.form.state().WrongCount, row.right ? 0 : 1);
        // The kept answer names the clef and the set, and its line reads back the same.
        const std::vector<AnswerRecord> kept = rig.store.answers();
        ASSERT_EQ(kept.size(), 1U);
        EXPECT_EQ(kept[0].range, OwnSetRange);
        EXPECT_EQ(kept[0].note(), (StaffNote{Clef::TrebleOctaveLower, 7, 0}));
        EXPECT_EQ(kept[0].midi, 55);
        EXPECT_EQ(NoteSet::fromCode(kept[0].set), rig.form.set());
        MemoryStore copy;
        ASSERT_TRUE(decodeRecord(encodeRecord(kept[0]), copy));
        EXPECT_EQ(copy.answers(), kept);
    }
}

}  // namespace
}  // namespace melvanda
