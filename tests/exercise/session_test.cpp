// Whole exercises through the session with a recording front end and no toolkit: the exact
// order of feedback, counts, sounds, redrawn staffs and boxes, in each display mode of the
// answer panel, and what starting, refusing and stopping change.

#include "exercise/session.h"

#include <gtest/gtest.h>

#include "panel/panel.h"
#include "staff/staff.h"
#include "support/doubles.h"
#include "support/recording_surface.h"
#include "support/recording_view.h"

namespace melvanda {
namespace {

// The window's surface: every wipe is the staff being drawn anew.
class JournalSurface : public RecordingSurface {
  public:
    explicit JournalSurface(Journal& journal) : journal_(journal) {}

  protected:
    void clearDrawing() override {
        RecordingSurface::clearDrawing();
        journal_.push_back("staff");
    }

  private:
    Journal& journal_;
};

// A session as the window's start-up leaves it: the large treble range picked, the panel drawn
// with keys and names.
struct Rig {
    Journal journal;
    JournalSurface window{journal};
    RecordingSurface picture;
    Staff staff{window};
    AnswerPanel panel{picture};
    ScriptedRandom random;
    FakeClock clock;
    JournalSound sound{journal};
    JournalMessages messages{journal};
    FakePictureLoader pictures;
    RecordingView view{journal};
    ExerciseSession session{window, staff, ExercisePorts{random, clock, sound, messages, pictures},
                            view, [this] {
                                journal.push_back("separator");
                                return std::string(",");
                            }};

    Rig() {
        session.rangePicked(2);
        panel.draw(DisplayMode::PianoAndNames);
    }
    void click(double x, double y) { session.answer(panel.keyAt(x, y)); }
    Journal take() { return std::exchange(journal, {}); }
};

TEST(Session, StartsIdleWithTheLargeTrebleRange) {
    Rig rig;
    EXPECT_EQ(rig.pictures.requests, std::vector<std::string>{"G-Klav.gif"});
    const ExerciseState& s = rig.session.state();
    EXPECT_EQ(s.RangeSize, 17);
    EXPECT_EQ(s.ExerciseRunning, 0);
    EXPECT_EQ(rig.take(),
              (Journal{"right ", "wrong ", "feedback lamp white label white", "staff", "staff"}))
        << "the range's wipe, then the staff's";
    // The two end notes, no sign: heads at -3 (y 200) and 13 (y 3400).
    std::vector<double> heads;
    for (const DrawOp& op : rig.window.sinceClear()) {
        if (op.kind == DrawOp::Kind::Ellipse) {
            heads.push_back(op.a.y);
        }
    }
    EXPECT_EQ(heads, (std::vector<double>{200, 3400}));
    EXPECT_EQ(rig.session.KeySoundNames(), makeKeySoundNames());
    // Outside an exercise a click only sounds.
    rig.click(14.5, 0.2);
    EXPECT_EQ(rig.take(), (Journal{"sound C2"}));
}

class WholeExercise : public ::testing::TestWithParam<DisplayMode> {};

TEST_P(WholeExercise, FeedbackCountsSoundsAndTheResultInTheirOrder) {
    Rig rig;
    // Names-only keeps the black keys of the keyboard drawn before it.
    rig.panel.draw(GetParam());
    rig.view.current.keyText = "Tillfälliga förtecken";
    // H (5) natural, C (4) sharp, H (5) flat; treble white key number n = 26 - position.
    rig.random.setScript({positionRoll(5, 17), signRoll(0), positionRoll(4, 17), signRoll(1),
                          positionRoll(5, 17), signRoll(-1)});
    rig.clock.now = 1000;
    rig.take();
    rig.session.start("3");
    EXPECT_EQ(rig.take(), (Journal{"right 0", "wrong 0",
                                   "feedback lamp white label white \"\" 18pt", "staff"}));
    EXPECT_EQ(rig.session.state().Note.CurrentNote, 5);
    EXPECT_FLOAT_EQ(rig.session.state().StartTime, 1000);

    const Journal wrongAnswer{"sound C3", "feedback lamp red label red \"FEL\"", "wrong 1"};
    const auto rightAnswer = [](const std::string& count, const std::string& sound) {
        return Journal{"feedback lamp green label green \"RÄTT\"", "right " + count, "staff",
                       "sound " + sound};
    };
    rig.click(21.5, 0.2);  // C for H
    EXPECT_EQ(rig.take(), wrongAnswer);
    EXPECT_EQ(rig.session.state().Note.CurrentNote, 5) << "the note stays";
    rig.click(20.5, 0.2);  // H
    EXPECT_EQ(rig.take(), rightAnswer("1", "H2"));
    EXPECT_EQ(rig.session.state().Note.CurrentNote, 4);
    EXPECT_EQ(rig.session.state().Note.NoteAccidental, 1);
    rig.click(21.95, 0.7);  // C sharp, the black key right of white key 22
    EXPECT_EQ(rig.take(), rightAnswer("2", "Ciss3"));
    rig.clock.now = 1047.25;
    rig.click(20.05, 0.7);  // A sharp for H flat: the last note, no sound
    EXPECT_EQ(rig.take(), (Journal{"feedback lamp green label green \"RÄTT\"", "right 3",
                                   "feedback label white 12pt", "feedback \"Övningen klar\"",
                                   "separator", "box Resultat:"}));
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, "Antal fel = 1\nTid =47,25 sekunder");
    EXPECT_EQ(rig.session.state().ExerciseRunning, 0);
    EXPECT_EQ(rig.view.lamp, colour::lightGreen) << "the lamp stays green";
    EXPECT_EQ(rig.view.right, "3");
    EXPECT_EQ(rig.view.wrong, "1");
    // Afterwards a click only sounds.
    rig.click(14.5, 0.2);
    EXPECT_EQ(rig.take(), (Journal{"sound C2"}));
}

std::string modeName(const ::testing::TestParamInfo<DisplayMode>& info) {
    const std::array<const char*, 3> names{"PianoOnly", "NamesOnly", "PianoAndNames"};
    return names[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, WholeExercise,
                         ::testing::Values(DisplayMode::PianoOnly, DisplayMode::NamesOnly,
                                           DisplayMode::PianoAndNames),
                         modeName);

TEST(Session, PickingAKeyOrRangeStopsWithoutAResultAndKeepsTheVerdict) {
    Rig rig;
    rig.random.setScript({positionRoll(5, 17), signRoll(0), positionRoll(7, 17), signRoll(0)});
    rig.session.start("10");
    rig.click(21.5, 0.2);
    rig.view.current.keyText = "G-dur  E-moll  (1 #)";
    rig.take();
    rig.session.keyPicked();
    EXPECT_EQ(rig.take(),
              (Journal{"right ", "wrong ", "feedback lamp white label white", "staff"}));
    EXPECT_EQ(rig.staff.KeySignatureCount, 1);
    EXPECT_EQ(rig.view.caption, "FEL");
    EXPECT_EQ(rig.session.state().ExerciseRunning, 0);
    EXPECT_EQ(rig.session.state().WrongCount, 0);
    rig.click(21.5, 0.2);
    EXPECT_EQ(rig.take(), (Journal{"sound C3"})) << "stopped: the click only sounds";

    rig.session.start("10");
    rig.view.current.range = 1;
    rig.session.rangePicked(1);
    EXPECT_EQ(rig.pictures.requests.back(), "F-Klav.gif");
    EXPECT_EQ(rig.session.state().RangeSize, 9);
    EXPECT_EQ(rig.session.state().ExerciseRunning, 0);
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST(Session, ARefusedNoteCountLeavesTheRunningExerciseAlone) {
    Rig rig;
    rig.random.setScript({positionRoll(5, 17), signRoll(0), positionRoll(7, 17), signRoll(0)});
    rig.session.start("5");
    rig.click(20.5, 0.2);
    rig.take();
    rig.session.start("99999");
    EXPECT_EQ(rig.take(), (Journal{"box MELVANDA", "refused"}));
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, refusedNoteCountText("99999"));
    EXPECT_NE(rig.messages.shown[0].text.find("\"99999\""), std::string::npos);
    const ExerciseState& s = rig.session.state();
    EXPECT_EQ(s.ExerciseRunning, 1);
    EXPECT_EQ(s.NoteCount, 5);
    EXPECT_EQ(s.CorrectCount, 1);
    EXPECT_EQ(rig.random.reseeds, 1);
}

// The refusal quotes what was typed; a long text is cut to its start and an ellipsis, between
// whole characters, so that the box keeps a normal size.
TEST(Session, ARefusedLongNoteCountIsQuotedShortened) {
    const auto quoted = [](const std::string& typed) {
        const std::string text = refusedNoteCountText(typed);
        const auto open = text.find('"');
        return text.substr(open + 1, text.rfind('"') - open - 1);
    };
    EXPECT_EQ(quoted(std::string(24, '9')), std::string(24, '9'));
    EXPECT_EQ(quoted(std::string(25, '9')), std::string(23, '9') + "…");
    EXPECT_EQ(refusedNoteCountText(std::string(5000, '9')),
              "Antalet noter \"" + std::string(23, '9') +
                  "…\" går inte att använda. Skriv ett tal mellan -32768 och 32767.");
    std::string emoji;
    for (int i = 0; i < 40; ++i) {
        emoji += "😀";
    }
    EXPECT_EQ(quoted(emoji), emoji.substr(0, 23 * 4) + "…");
    const std::string x22(22, 'x');
    // A family of three joined by zero-width joiners, and an e with a combining acute accent,
    // both standing across the cut.
    EXPECT_EQ(quoted(x22 + "👨\u200d👩\u200d👧" + "yyyy"), x22 + "…");
    EXPECT_EQ(quoted(x22 + "e\u0301" + "yyyy"), x22 + "…");
    EXPECT_EQ(quoted(x22 + "ee\u0301" + "yyyy"), x22 + "e…");
}

TEST(Session, WithoutSoundNothingIsPlayedOrPumpedForIt) {
    Rig rig;
    rig.view.current.sound = false;
    rig.random.setScript({positionRoll(5, 17), signRoll(0), positionRoll(7, 17), signRoll(0)});
    rig.session.start("5");
    rig.take();
    rig.click(21.5, 0.2);
    EXPECT_EQ(rig.take(), (Journal{"feedback lamp red label red \"FEL\"", "wrong 1"}));
    rig.click(20.5, 0.2);
    EXPECT_EQ(rig.take(),
              (Journal{"feedback lamp green label green \"RÄTT\"", "right 1", "staff"}));
    EXPECT_TRUE(rig.sound.played.empty());
}

}  // namespace
}  // namespace melvanda
