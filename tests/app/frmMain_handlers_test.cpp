// The main window's handlers on test doubles: start-up state, the key list, starting, ending and
// stopping exercises.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "frm_fixture.h"
#include "music/tables.h"

namespace melvanda {
namespace {

using testing::Fakes;
using testing::positionRoll;
using testing::signRoll;

// Types text as key presses; QTest's own typing knows only ASCII.
void type(QWidget* widget, const QString& text) {
    // Characters below 128 go through keyClick. Any other character is sent as a key event with no
    // key code, carrying the character as its text, which the line edit inserts.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Each test gets a fresh form over fresh fakes. The form is declared after the fakes, so it is
// destroyed before the services it was given.
class Handlers : public ::testing::Test {
  protected:
    Fakes fakes;
    std::unique_ptr<frmMain> form;
    void SetUp() override { form = std::make_unique<frmMain>(fakes.services()); }

    // A click on the white key of the note now expected, in the treble clef without signs.
    void answerRight() {
        // A white key can be right only for a note without a sign; tests that call this script a
        // sign roll of 0 or use the start-up key.
        ASSERT_EQ(form->state().Note.NoteAccidental, 0);
        // press takes x in white-key widths, so key - 0.5 is the key's middle. For example, note 7
        // is key 19, pressed at 18.5.
        const int whiteKey = 26 - form->state().Note.CurrentNote;  // 1-based
        press(*form, static_cast<float>(whiteKey - 0.5), 0.2F);
    }
    void answerWrong() {
        const int whiteKey = 26 - form->state().Note.CurrentNote;
        // The white key left of the right one, or the second key when the right one is the first.
        // Key 1 is answered at 1.5, the middle of key 2, so the press is never the note's own key.
        press(*form, static_cast<float>(whiteKey == 1 ? 1.5 : whiteKey - 1.5), 0.2F);
    }
    bool running() const { return form->state().ExerciseRunning != 0; }
    // The popup and keyboard tests need the window active, or their events go elsewhere.
    void focusWindow() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

TEST_F(Handlers, StateAfterStartUp) {
    EXPECT_TRUE(form->Option1[2]->isChecked());
    EXPECT_FALSE(form->Option1[0]->isChecked() || form->Option1[1]->isChecked() ||
                 form->Option1[3]->isChecked());
    EXPECT_TRUE(form->optVisa[2]->isChecked());
    EXPECT_TRUE(form->chkLjud->isChecked());
    EXPECT_EQ(form->Text1->text(), "10");
    // The field shows the C major text while no entry is selected: the text is in the edit, not a
    // pick from the list.
    EXPECT_EQ(form->cboTonart->currentText(), "C-dur  A-moll");
    ASSERT_EQ(form->cboTonart->count(), 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(form->cboTonart->itemText(i).toStdString(),
                  KeyEntries[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(form->cboTonart->itemText(13), "Tillfälliga förtecken");
    EXPECT_EQ(form->cboTonart->currentIndex(), -1) << "no entry selected";
    EXPECT_EQ(form->state().RangeSize, 17);
    EXPECT_EQ(form->state().ExerciseRunning, 0);
    EXPECT_EQ(form->state().CorrectCount, 0);
    EXPECT_EQ(form->state().WrongCount, 0);
    EXPECT_EQ(form->state().Note.CurrentNote, 0);
    EXPECT_EQ(form->state().Note.NoteAccidental, 0);
    EXPECT_TRUE(form->Label2->text().isEmpty());
    EXPECT_TRUE(form->Label5->text().isEmpty());
    EXPECT_TRUE(form->lblFelRätt->text().isEmpty());
    EXPECT_EQ(form->Picture1->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->session().KeySoundNames(), makeKeySoundNames());
    // Start-up asks for the treble clef's picture and no other.
    EXPECT_EQ(fakes.pictures.requests, std::vector<std::string>{"G-Klav.gif"});
    EXPECT_EQ(form->staff().KeySignatureCount, 0);
    EXPECT_EQ(form->panel().WhiteKeyCount, 29);
    EXPECT_TRUE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.sound.played.empty());
    EXPECT_EQ(fakes.random.drawn, 0U) << "no note is drawn before the first start";
    // A click outside an exercise only sounds: the middle C.
    press(*form, 14.5F, 0.2F);
    // One sound and nothing else: no count, no feedback text.
    EXPECT_EQ(fakes.sound.played, std::vector<std::string>{"C2"});
    EXPECT_EQ(form->state().WrongCount + form->state().CorrectCount, 0);
    EXPECT_TRUE(form->lblFelRätt->text().isEmpty());
}

TEST_F(Handlers, StartResetsCountersAndReadsTheNoteCount) {
    fakes.clock.now = 1234.5;
    // Scripts the next draws so that the first note is position 7, as checked below.
    fakes.random.setScript({positionRoll(7, 17), signRoll(0)});
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_TRUE(running());
    // Each start reseeds once, which the later starts in these tests count on.
    EXPECT_EQ(fakes.random.reseeds, 1);
    EXPECT_EQ(form->state().Note.CurrentNote, 7);
    EXPECT_EQ(form->state().NoteCount, 10);
    EXPECT_FLOAT_EQ(form->state().StartTime, 1234.5F);
    EXPECT_EQ(form->Label2->text(), "0");
    EXPECT_EQ(form->Label5->text(), "0");
    EXPECT_TRUE(form->lblFelRätt->text().isEmpty());
    // The feedback label's font is 18 points once an exercise starts.
    EXPECT_DOUBLE_EQ(form->lblFelRätt->font().pointSizeF(), 18);
    // Space on the focused button starts too.
    form->Command1->setFocus();
    QTest::keyClick(form->Command1, Qt::Key_Space);
    EXPECT_EQ(fakes.random.reseeds, 2);
}

TEST_F(Handlers, NoteCountFromEachText) {
    // Halves round to the even number: "2.5" gives 2 and "3.5" gives 4. "12abc" reads its leading
    // digits, "&H10" is 16 in hex, "&O17" is 15 in octal, and a text with no number gives 0. Both
    // ends of the 16-bit range are kept.
    const std::vector<std::pair<QString, int>> cases{
        {"10", 10},   {"2.5", 2},       {"3.5", 4},         {"12abc", 12}, {"   7", 7},
        {"&H10", 16}, {"&O17", 15},     {"abc", 0},         {"", 0},       {"1e2", 100},
        {"-3", -3},   {"32767", 32767}, {"-32768", -32768},
    };
    for (const auto& [text, count] : cases) {
        form->Text1->setText(text);
        click(*form, "Command1");
        EXPECT_EQ(form->state().NoteCount, count) << text.toStdString();
        EXPECT_TRUE(running());
        // The field is never rewritten to the number that was read.
        EXPECT_EQ(form->Text1->text(), text) << "the text stays as typed";
    }
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(Handlers, NoteCountOutsideSixteenBitsIsRefusedAndNothingStarts) {
    // 32768 is one past the 16-bit top, and 1e400 is past any double. Each is refused before
    // anything starts.
    for (const QString text : {"40000", "-40000", "1e10", "32768", "1e400"}) {
        SCOPED_TRACE(text.toStdString());
        fakes.messages.shown.clear();
        // An unchanged reseed count shows that no start happened.
        const int reseeds = fakes.random.reseeds;
        form->Text1->setText(text);
        click(*form, "Command1");
        EXPECT_FALSE(running());
        EXPECT_EQ(fakes.random.reseeds, reseeds);
        EXPECT_TRUE(form->Label2->text().isEmpty());
        ASSERT_EQ(fakes.messages.shown.size(), 1U);
        EXPECT_NE(fakes.messages.shown[0].text.find(text.toStdString()), std::string::npos)
            << fakes.messages.shown[0].text;
        EXPECT_EQ(form->Text1->text(), text);
    }
    // A running exercise goes on after a refused restart.
    form->Text1->setText("5");
    click(*form, "Command1");
    answerRight();
    form->Text1->setText("99999");
    click(*form, "Command1");
    EXPECT_TRUE(running());
    EXPECT_EQ(form->state().NoteCount, 5);
    EXPECT_EQ(form->state().CorrectCount, 1);
    EXPECT_EQ(form->Label2->text(), "1");
}

TEST_F(Handlers, ACountOfOneEndsAtTheFirstRightAnswer) {
    form->Text1->setText("1");
    fakes.clock.now = 100;
    click(*form, "Command1");
    // A wrong answer never ends an exercise, whatever the count.
    answerWrong();
    EXPECT_TRUE(running());
    fakes.clock.now = 112.5;
    answerRight();
    EXPECT_FALSE(running());
    EXPECT_EQ(form->lblFelRätt->text(), "Övningen klar");
    ASSERT_EQ(fakes.messages.shown.size(), 1U);
    EXPECT_EQ(fakes.messages.shown[0].title, "Resultat:");
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageBoxService::Icon::None);
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    // The time is 112.5 - 100 = 12.5 seconds, shown with two decimals and the system's decimal
    // separator. There is no space after '='.
    EXPECT_EQ(fakes.messages.shown[0].text, "Antal fel = 1\nTid =12" + separator + "50 sekunder");
}

TEST_F(Handlers, ACountBelowOneNeverEndsByItself) {
    // "abc" reads as 0, like "0". No number of right answers ends these exercises, and no result
    // is shown.
    for (const QString text : {"0", "-3", "abc"}) {
        form->Text1->setText(text);
        click(*form, "Command1");
        for (int i = 0; i < 40; ++i) {
            answerRight();
        }
        EXPECT_TRUE(running()) << text.toStdString();
        EXPECT_EQ(form->state().CorrectCount, 40);
        EXPECT_EQ(form->Label2->text(), "40");
    }
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(Handlers, RestartDiscardsTheExerciseWithoutAResult) {
    form->Text1->setText("3");
    click(*form, "Command1");
    answerRight();
    answerWrong();
    answerRight();
    ASSERT_EQ(form->state().CorrectCount, 2);
    // Starting again mid-exercise clears the counts, labels and lamp, and shows no result for the
    // exercise left behind.
    click(*form, "Command1");
    EXPECT_TRUE(running());
    EXPECT_EQ(form->state().CorrectCount, 0);
    EXPECT_EQ(form->state().WrongCount, 0);
    EXPECT_EQ(form->Label2->text(), "0");
    EXPECT_EQ(form->Label5->text(), "0");
    EXPECT_TRUE(form->lblFelRätt->text().isEmpty());
    EXPECT_EQ(form->Picture1->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(fakes.messages.shown.empty());
    // Three more right answers are needed.
    answerRight();
    answerRight();
    EXPECT_TRUE(running());
    answerRight();
    EXPECT_FALSE(running());
    EXPECT_EQ(fakes.messages.shown.size(), 1U);
}

TEST_F(Handlers, ChangingTheRangeStopsTheExercise) {
    click(*form, "Command1");
    answerWrong();
    ASSERT_EQ(form->lblFelRätt->text(), "FEL");
    fakes.pictures.requests.clear();
    // Option1[3] keeps the range at 17 but asks for the bass clef's picture. The count labels are
    // cleared, while the feedback text stays on a white background.
    QTest::mouseClick(form->Option1[3], Qt::LeftButton);
    EXPECT_FALSE(running());
    EXPECT_EQ(form->state().RangeSize, 17);
    EXPECT_EQ(fakes.pictures.requests, std::vector<std::string>{"F-Klav.gif"});
    EXPECT_TRUE(form->Label2->text().isEmpty());
    EXPECT_TRUE(form->Label5->text().isEmpty());
    EXPECT_EQ(form->lblFelRätt->text(), "FEL") << "the caption stays";
    EXPECT_EQ(form->lblFelRätt->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->Picture1->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->state().Note.NoteAccidental, 0);
    EXPECT_TRUE(fakes.messages.shown.empty());

    QTest::mouseClick(form->Option1[1], Qt::LeftButton);
    EXPECT_EQ(form->state().RangeSize, 9);
    QTest::mouseClick(form->Option1[0], Qt::LeftButton);
    EXPECT_EQ(form->state().RangeSize, 9);
    QTest::mouseClick(form->Option1[2], Qt::LeftButton);
    EXPECT_EQ(form->state().RangeSize, 17);
    // Option1[1] and Option1[0] give a range of 9, with the bass and treble clefs. Each click asks
    // for its clef's picture again even when the clef stays the same.
    EXPECT_EQ(fakes.pictures.requests,
              (std::vector<std::string>{"F-Klav.gif", "F-Klav.gif", "G-Klav.gif", "G-Klav.gif"}));
    // After the stop a click only sounds.
    fakes.sound.played.clear();
    // Outside an exercise the first key sounds and nothing is counted.
    press(*form, 0.5F, 0.2F);
    EXPECT_EQ(fakes.sound.played, std::vector<std::string>{"C0"});
    EXPECT_TRUE(form->Label5->text().isEmpty());
}

TEST_F(Handlers, PickingAKeyWithTheMouseStopsTheExercise) {
    focusWindow();
    click(*form, "Command1");
    answerRight();
    form->cboTonart->showPopup();
    QAbstractItemView* view = form->cboTonart->view();
    ASSERT_TRUE(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(3, 0));
    // Entry 3 is A major; the staff is redrawn with its three signs. The feedback text stays from
    // the last answer, since a pick only stops.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(running());
    EXPECT_EQ(form->cboTonart->currentText(), "A-dur  F#-moll  (3 #)");
    EXPECT_EQ(form->staff().KeySignatureCount, 3) << "the staff is redrawn with the new key";
    EXPECT_TRUE(form->Label2->text().isEmpty());
    EXPECT_EQ(form->lblFelRätt->text(), "RÄTT");
}

TEST_F(Handlers, PickingAKeyWithTheArrowKeysStopsTheExercise) {
    focusWindow();
    form->cboTonart->setFocus();
    // With no entry selected at start, Down selects entries 0, 1 and 2 in turn. For these three
    // the sign count equals the index, and each pick stops the exercise just started.
    for (int expected = 0; expected < 3; ++expected) {
        click(*form, "Command1");
        ASSERT_TRUE(running());
        QTest::keyClick(form->cboTonart, Qt::Key_Down);
        EXPECT_FALSE(running()) << expected;
        EXPECT_EQ(form->cboTonart->currentText().toStdString(),
                  KeyEntries[static_cast<std::size_t>(expected)]);
        EXPECT_EQ(form->staff().KeySignatureCount, expected);
    }
    click(*form, "Command1");
    // Up from entry 2 goes back to entry 1.
    QTest::keyClick(form->cboTonart, Qt::Key_Up);
    EXPECT_FALSE(running());
    EXPECT_EQ(form->cboTonart->currentText().toStdString(), KeyEntries[1]);
}

TEST_F(Handlers, TypingFocusChangesAndReturnNeverPickAKey) {
    focusWindow();
    QLineEdit* edit = form->cboTonart->lineEdit();
    for (const QString typed : {"g-dur  e-moll  (1 #)", "G-dur  E-moll  (1 #)", "F#-dur   x",
                                "tillfälliga förtecken", "Hej  hopp"}) {
        SCOPED_TRACE(typed.toStdString());
        click(*form, "Command1");
        ASSERT_TRUE(running());
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        // Selecting all and deleting empties the field before typing.
        QTest::keyClick(edit, Qt::Key_Backspace);
        type(edit, typed);
        EXPECT_TRUE(running()) << "typing";
        EXPECT_EQ(form->cboTonart->currentText(), typed);
        // An editable QComboBox by default inserts the typed text on Return. The count of 14 below
        // shows that nothing was inserted here.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(running()) << "Return";
        QTest::keyClick(edit, Qt::Key_Enter);
        EXPECT_TRUE(running()) << "Enter";
        form->Text1->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(running()) << "focus out";
        form->cboTonart->setFocus(Qt::TabFocusReason);
        form->Command1->setFocus(Qt::BacktabFocusReason);
        EXPECT_TRUE(running()) << "focus in and out";
        // Opening the list and closing it without a pick.
        form->cboTonart->showPopup();
        // Escape closes the list without a pick, so the exercise goes on.
        QTest::keyClick(form->cboTonart->view(), Qt::Key_Escape);
        EXPECT_FALSE(form->cboTonart->view()->isVisible());
        EXPECT_TRUE(running()) << "list opened and closed";
        EXPECT_EQ(form->cboTonart->currentText(), typed) << "kept exactly";
        EXPECT_EQ(form->cboTonart->count(), 14) << "nothing inserted";
        EXPECT_EQ(form->Label2->text(), "0");
    }
}

TEST_F(Handlers, ATypedKeyCountsFromTheNextStart) {
    QLineEdit* edit = form->cboTonart->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    type(edit, "G-dur");
    // The staff changes only at the next start.
    EXPECT_EQ(form->staff().KeySignatureCount, 0) << "typing redraws nothing";
    // F at position 1 in G major: the black key right of F.
    fakes.random.setScript({positionRoll(1, 17), signRoll(0)});
    // With G major, position 1 is F, which is drawn with a sharp: accidental 1.
    click(*form, "Command1");
    EXPECT_EQ(form->staff().KeySignatureCount, 1);
    EXPECT_EQ(form->state().Note.CurrentNote, 1);
    EXPECT_EQ(form->state().Note.NoteAccidental, 1);
    // Lower case is no key: C major from the next note on.
    edit->selectAll();
    // Typing over the selection replaces the whole text without a Backspace.
    type(edit, "g-dur");
    fakes.random.setScript({positionRoll(8, 17), signRoll(0)});
    click(*form, "Command1");
    // The lower-case text matches no entry, so the next start uses C major with no signs.
    EXPECT_EQ(form->staff().KeySignatureCount, 0);
    EXPECT_EQ(form->state().Note.NoteAccidental, 0);
}

TEST_F(Handlers, DisplayModeAndSoundLeaveTheExerciseRunning) {
    click(*form, "Command1");
    answerRight();
    const NoteState note = form->state().Note;
    QTest::mouseClick(form->optVisa[0], Qt::LeftButton);
    QTest::mouseClick(form->optVisa[1], Qt::LeftButton);
    // Clicked near the box's left edge, inside the check box.
    QTest::mouseClick(form->chkLjud, Qt::LeftButton, {}, QPoint(5, form->chkLjud->height() / 2));
    EXPECT_FALSE(form->chkLjud->isChecked());
    EXPECT_TRUE(running());
    EXPECT_EQ(form->state().Note.CurrentNote, note.CurrentNote);
    EXPECT_EQ(form->Label2->text(), "1");
    // Without sound nothing is played and nothing is pumped for it.
    fakes.sound.played.clear();
    answerWrong();
    EXPECT_TRUE(fakes.sound.played.empty());
    EXPECT_EQ(form->Label5->text(), "1");
}

}  // namespace
}  // namespace melvanda
