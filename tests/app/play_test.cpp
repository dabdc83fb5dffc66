// Whole exercises played with real mouse presses on the answer panel, in each display mode:
// feedback texts, colours, counters, the sounds and when they play, and the result box.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "exercise/answer.h"
#include "frm_fixture.h"
#include "support/doubles.h"

namespace melvanda {
namespace {

using testing::positionRoll;
using testing::signRoll;

// Remembers, with every sound, what the window showed at that moment.
class ObservingSound : public RecordingSound {
  public:
    struct Moment {
        std::string name;
        QString feedback;
        QString right;
        QString wrong;
        int currentNote;
    };
    frmMain* form = nullptr;
    std::vector<Moment> moments;
    void play(std::string_view name, Ended ended, Starting starting) override {
        moments.push_back({std::string(name), form->lblFelRätt->text(), form->Label2->text(),
                           form->Label5->text(), form->state().Note.CurrentNote});
        RecordingSound::play(name, std::move(ended), std::move(starting));
    }
};

struct Step {
    double x, y;        // where to press, in panel units
    bool right;         // the answer is right
    const char* sound;  // the key's sound name
    int nextNote = 0;   // after a right answer that is not the last: the next CurrentNote
    Qt::MouseButton button = Qt::LeftButton;
};

class Play : public ::testing::Test {
  protected:
    testing::Fakes fakes;
    ObservingSound sound;
    std::unique_ptr<frmMain> form;

    void SetUp() override {
        Services services = fakes.services();
        services.sound = &sound;
        form = std::make_unique<frmMain>(services);
        sound.form = form.get();
    }

    static QColor colourOf(const QWidget* w) { return w->palette().color(QPalette::Window); }

    void press(double x, double y, Qt::MouseButton button) {
        const QPoint pixel = testing::panelPixel(*form->Picture2, x, y);
        // The point the canvas reports for that pixel must hit the key meant.
        const Point reported = form->Picture2->userPoint(QPointF(pixel));
        const ClickedKey meant =
            hitTest(x, y, form->panel().BlackKeyLeft, form->panel().BlackKeyRight);
        const ClickedKey got = hitTest(reported.x, reported.y, form->panel().BlackKeyLeft,
                                       form->panel().BlackKeyRight);
        ASSERT_EQ(got, meant) << "pixel " << pixel.x() << "," << pixel.y() << " for " << x << ","
                              << y;
        QTest::mouseClick(form->Picture2, button, {}, pixel);
    }

    // Plays an exercise of `steps`, ending with the result box.
    void play(const std::vector<Step>& steps, double startClock, double endClock,
              const std::string& seconds) {
        sound.moments.clear();
        sound.played.clear();
        fakes.messages.shown.clear();
        fakes.clock.now = startClock;
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        ASSERT_EQ(form->state().ExerciseRunning, 1);
        EXPECT_DOUBLE_EQ(form->lblFelRätt->font().pointSizeF(), 18);
        EXPECT_EQ(colourOf(form->Picture1), QColor(255, 255, 255));
        EXPECT_EQ(form->Label2->text(), "0");
        EXPECT_EQ(form->Label5->text(), "0");
        int right = 0;
        int wrong = 0;
        std::vector<std::string> expectedSounds;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(s.x) + "," +
                         std::to_string(s.y));
            const bool last = i + 1 == steps.size();
            if (last) {
                fakes.clock.now = endClock;
            }
            const QString feedbackBefore = form->lblFelRätt->text();
            const std::size_t soundsBefore = sound.moments.size();
            press(s.x, s.y, s.button);
            if (s.right) {
                ++right;
                EXPECT_EQ(form->Label2->text(), QString::number(right));
                if (!last) {
                    EXPECT_EQ(form->lblFelRätt->text(), "RÄTT");
                    EXPECT_EQ(colourOf(form->lblFelRätt), QColor(0, 255, 0));
                    EXPECT_EQ(colourOf(form->Picture1), QColor(0, 255, 0));
                    EXPECT_EQ(form->state().Note.CurrentNote, s.nextNote);
                    // The sound comes after the feedback and after the next note is drawn.
                    ASSERT_EQ(sound.moments.size(), soundsBefore + 1);
                    const auto& m = sound.moments.back();
                    EXPECT_EQ(m.name, s.sound);
                    EXPECT_EQ(m.feedback, "RÄTT");
                    EXPECT_EQ(m.right, QString::number(right));
                    EXPECT_EQ(m.currentNote, s.nextNote);
                    expectedSounds.emplace_back(s.sound);
                } else {
                    EXPECT_EQ(sound.moments.size(), soundsBefore) << "the last answer is silent";
                }
            } else {
                ++wrong;
                EXPECT_EQ(form->lblFelRätt->text(), "FEL");
                EXPECT_EQ(colourOf(form->lblFelRätt), QColor(255, 0, 0));
                EXPECT_EQ(colourOf(form->Picture1), QColor(255, 0, 0));
                EXPECT_EQ(form->Label5->text(), QString::number(wrong));
                // The sound comes before the feedback.
                ASSERT_EQ(sound.moments.size(), soundsBefore + 1);
                const auto& m = sound.moments.back();
                EXPECT_EQ(m.name, s.sound);
                EXPECT_EQ(m.feedback, feedbackBefore);
                EXPECT_EQ(m.wrong, QString::number(wrong - 1));
                expectedSounds.emplace_back(s.sound);
            }
            EXPECT_EQ(form->state().ExerciseRunning, last ? 0 : 1);
        }
        EXPECT_EQ(sound.played, expectedSounds);
        // The end.
        EXPECT_EQ(form->lblFelRätt->text(), "Övningen klar");
        EXPECT_DOUBLE_EQ(form->lblFelRätt->font().pointSizeF(), 12);
        EXPECT_TRUE(form->lblFelRätt->font().bold());
        EXPECT_EQ(colourOf(form->lblFelRätt), QColor(255, 255, 255));
        EXPECT_EQ(colourOf(form->Picture1), QColor(0, 255, 0));
        EXPECT_EQ(form->Label2->text(), QString::number(right));
        EXPECT_EQ(form->Label5->text(), QString::number(wrong));
        ASSERT_EQ(fakes.messages.shown.size(), 1U);
        EXPECT_EQ(fakes.messages.shown[0].title, "Resultat:");
        const std::string separator = QLocale::system().decimalPoint().toStdString();
        std::string time = seconds;
        time.replace(time.find('.'), 1, separator);
        EXPECT_EQ(fakes.messages.shown[0].text,
                  "Antal fel = " + std::to_string(wrong) + "\nTid =" + time + " sekunder");

        // Afterwards a press only sounds.
        sound.played.clear();
        press(14.5, 0.2, Qt::LeftButton);
        EXPECT_EQ(sound.played, std::vector<std::string>{"C2"});
        EXPECT_EQ(form->lblFelRätt->text(), "Övningen klar");
        EXPECT_EQ(form->Label5->text(), QString::number(wrong));
        EXPECT_EQ(fakes.messages.shown.size(), 1U);
    }
};

TEST_F(Play, PianoAndNamesTrebleRandomAccidentals) {
    form->cboTonart->setCurrentIndex(13);
    ASSERT_EQ(form->cboTonart->currentText(), "Tillfälliga förtecken");
    form->Text1->setText("3");
    // H (5) natural, C (4) sharp, H (5) flat; treble white key number n = 26 - position.
    fakes.random.setScript({positionRoll(5, 17), signRoll(0), positionRoll(4, 17), signRoll(1),
                            positionRoll(5, 17), signRoll(-1)});
    play(
        {
            {21.5, 0.2, false, "C3"},                    // the key right of H
            {20.5, 0.2, true, "H2", 4},                  // H, white key 21
            {21.5, 0.2, false, "C3"},                    // C natural for C sharp
            {22.5, 1.2, false, "D3"},                    // the name D
            {21.95, 0.7, true, "Ciss3", 5},              // C sharp, right of white key 22
            {20.5, 0.2, false, "H2"},                    // H natural for H flat
            {20.05, 0.7, true, "", 0, Qt::RightButton},  // A sharp = H flat, right button
        },
        1000.0, 1047.25, "47.25");
}

TEST_F(Play, PianoOnlyBassWithAKeySignature) {
    QTest::mouseClick(form->optVisa[0], Qt::LeftButton);
    QTest::mouseClick(form->Option1[3], Qt::LeftButton);
    ASSERT_EQ(form->state().RangeSize, 17);
    form->cboTonart->setCurrentIndex(2);
    ASSERT_EQ(form->cboTonart->currentText(), "D-dur  H-moll  (2 #)");
    form->Text1->setText("3");
    // F (3) sharp by the key, C (6) with a natural sign, the lowest C (13) sharp by the key.
    // Bass white key number n = 14 - position.
    fakes.random.setScript({positionRoll(3, 17), signRoll(0), positionRoll(6, 17), signRoll(1),
                            positionRoll(13, 17), signRoll(-1)});
    play(
        {
            {10.5, -0.3, false, "F1"},       // F in the empty strip below the keys
            {10.95, 0.7, true, "Fiss1", 6},  // F sharp right of white key 11
            {8.5, 0.2, false, "D1"},
            {7.95, 0.95, false, "Ciss1"},  // C sharp where C natural is meant
            {7.5, -0.45, true, "C1", 13},  // C, white key 8, from the strip below
            {0.5, 0.2, false, "C0"},
            {0.95, 0.7, true, ""},  // C sharp of the great octave
        },
        500.0, 512.0, "12.00");
}

TEST_F(Play, NamesOnlyTrebleSmallFlatsAcrossMidnight) {
    QTest::mouseClick(form->Option1[0], Qt::LeftButton);
    QTest::mouseClick(form->optVisa[1], Qt::LeftButton);
    ASSERT_EQ(form->state().RangeSize, 9);
    QLineEdit* edit = form->cboTonart->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "Eb-dur  C-moll  (3 b)");
    form->Text1->setText("4");
    // E (2) flat, A (6) natural sign, H (5) flat, G (7) natural: n = 26 - position.
    fakes.random.setScript({positionRoll(2, 9), signRoll(0), positionRoll(6, 9), signRoll(1),
                            positionRoll(5, 9), signRoll(-1), positionRoll(7, 9), signRoll(0)});
    play(
        {
            {23.5, 1.2, false, "E3"},        // the name E for E flat
            {23.05, 0.7, true, "Diss3", 6},  // the hidden black key left of E still counts
            {29.05, 0.2, false, ""},         // the margin right of the last key
            {19.5, 1.2, true, "A2", 5},      // the name A
            {20.05, 0.7, true, "Aiss2", 7},  // H flat
            {18.5, 0.2, true, ""},           // G
        },
        86390.0, 5.5, "15.50");
}

}  // namespace
}  // namespace melvanda
