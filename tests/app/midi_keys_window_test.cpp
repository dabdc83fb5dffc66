// Keys of a MIDI keyboard on the real window: each answers as a press on the panel's key of the
// same pitch, in the order they come, each after the answer before it has finished (also while
// a sound plays), and none while a message box is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

#include "exercise/answer.h"
#include "frm_fixture.h"
#include "qt/midi_listener.h"

namespace melvanda {
namespace {

// The MIDI note of the key that answers the note now on the staff, in the large treble range
// the window starts with.
int rightNote(const frmMain& form) {
    return midiKeyOfEntry(soundEntryOf(expectedKey(form.state().Note, Clef::Treble)));
}

struct Window {
    explicit Window(std::vector<double> rolls) {
        fakes.random.setScript(std::move(rolls));
        form = std::make_unique<frmMain>(fakes.services());
        form->cboTonart->setEditText(QStringLiteral("Tillfälliga förtecken"));
        form->Text1->setText(QStringLiteral("3"));
    }
    // What a pupil sees and hears.
    std::string seen() const {
        return form->lblFelRätt->text().toStdString() + "|" + form->Label2->text().toStdString() +
               "|" + form->Label5->text().toStdString() + "|" +
               std::to_string(form->state().Note.CurrentNote) + "|" +
               std::to_string(form->state().Note.NoteAccidental) + "|" +
               std::to_string(fakes.messages.shown.size());
    }
    testing::Fakes fakes;
    std::unique_ptr<frmMain> form;
};

TEST(MidiKeys, EachKeyAnswersAsAPressOnThePanelsKeyOfThatPitch) {
    const std::vector<double> rolls{positionRoll(-3, 17), signRoll(1),         positionRoll(4, 17),
                                    signRoll(-1),         positionRoll(9, 17), signRoll(0)};
    Window byMidi(rolls);
    Window byMouse(rolls);
    click(*byMidi.form, "Command1");
    click(*byMouse.form, "Command1");
    ASSERT_EQ(byMidi.form->state().Note.CurrentNote, -3) << "C sharp on the top position";

    // Wrong keys of every kind, then the right one, note after note. 0 stands for the right key.
    const std::vector<int> notes{35, 61, 84, 86, 36, 0, 0, 66, 0};
    for (int note : notes) {
        if (note == 0) {
            note = rightNote(*byMidi.form);
        }
        SCOPED_TRACE(note);
        midiKey(*byMidi.form, note);
        const ClickedKey key = keyOfMidiNote(note);
        const AnswerPanel& panel = byMouse.form->panel();
        double x = key.whiteKey - 0.5;
        double y = 0.2;
        if (!isPanelMidiKey(note)) {
            x = 29.05;  // the margin right of the last key
        } else if (key.blackKey != ClickedKey::noBlackKey) {
            const auto entry = static_cast<std::size_t>(key.blackKey - 1);
            x = (panel.BlackKeyLeft[entry] + std::min(panel.BlackKeyRight[entry], 29.1F)) / 2;
            y = 0.7;
        }
        QTest::mouseClick(byMouse.form->Picture2, Qt::LeftButton, {},
                          testing::panelPixel(*byMouse.form->Picture2, x, y));
        EXPECT_EQ(byMidi.seen(), byMouse.seen());
        EXPECT_EQ(byMidi.fakes.sound.played, byMouse.fakes.sound.played);
    }
    EXPECT_EQ(byMidi.form->state().ExerciseRunning, 0);
    ASSERT_EQ(byMidi.fakes.messages.shown.size(), 1U);
    EXPECT_EQ(byMidi.fakes.messages.shown[0].text.substr(0, 13), "Antal fel = 6");
    // The keys beyond the panel were counted without a sound of their own.
    EXPECT_EQ(std::count(byMidi.fakes.sound.played.begin(), byMidi.fakes.sound.played.end(), ""),
              2);
}

TEST(MidiKeys, OutsideAnExerciseAKeySoundsAndAKeyBeyondThePanelDoesNothing) {
    Window window({0.5});
    midiKey(*window.form, 35);
    midiKey(*window.form, 86);
    EXPECT_TRUE(window.fakes.sound.played.empty());
    midiKey(*window.form, 60);
    midiKey(*window.form, 85);
    EXPECT_EQ(window.fakes.sound.played, (std::vector<std::string>{"C2", "Ciss4"}));
    EXPECT_EQ(window.form->Label5->text(), "");
}

// Plays nothing, but lets the test act while a sound plays: each ends on the toolkit's next
// turn, as a real one reports its end.
class HookedSound : public SoundPlayer {
  public:
    struct Moment {
        std::string name, feedback, right, wrong;
    };
    std::function<void(std::string_view)> during;
    std::vector<Moment> moments;
    frmMain* form = nullptr;
    void play(std::string_view name, Ended ended, Starting) override {
        moments.push_back({std::string(name), form->lblFelRätt->text().toStdString(),
                           form->Label2->text().toStdString(), form->Label5->text().toStdString()});
        if (during) {
            during(name);
        }
        QTimer::singleShot(0, form, std::move(ended));
    }
};

// The toolkit's message boxes, and keys sent from a thread of their own, as the MIDI service
// sends them.
struct LiveWindow {
    LiveWindow() {
        Services services = fakes.services();
        services.sound = &sound;
        services.messages = nullptr;
        fakes.random.setScript({positionRoll(5, 17), positionRoll(1, 17), positionRoll(9, 17)});
        form = std::make_unique<frmMain>(services);
        sound.form = form.get();
        listener = std::make_unique<QtMidiListener>(
            form.get(), [this](int note) { midiKey(*form, note); },
            [](const std::vector<std::string>&) {});
    }
    void sendFromAnotherThread(int note) {
        std::thread([this, note] {
            listener->keyPressed(note, std::chrono::steady_clock::now());
        }).join();
    }
    testing::Fakes fakes;
    HookedSound sound;
    std::unique_ptr<frmMain> form;
    std::unique_ptr<QtMidiListener> listener;
};

TEST(MidiKeys, KeysThatComeDuringAnAnswerAndItsSoundWaitTheirTurn) {
    LiveWindow live;
    live.form->Text1->setText(QStringLiteral("3"));
    click(*live.form, "Command1");
    const int first = rightNote(*live.form);
    // During the wrong key's sound the right key comes, and during the right key's sound (the
    // next note is on the staff by then) the key that answers that next note.
    int second = -1;
    live.sound.during = [&](std::string_view name) {
        if (name == "Ciss2") {
            live.sendFromAnotherThread(first);
        } else if (second < 0) {
            second = rightNote(*live.form);
            live.sendFromAnotherThread(second);
        }
    };
    midiKey(*live.form, 61);  // a black key: wrong in C major
    EXPECT_TRUE(QTest::qWaitFor([&] { return !live.form->form().busy(); }));

    ASSERT_EQ(live.sound.moments.size(), 3U);
    // Each key was judged after the one before it had been counted and shown.
    EXPECT_EQ(live.sound.moments[0].wrong, "0");
    EXPECT_EQ(live.sound.moments[1].wrong, "1");
    EXPECT_EQ(live.sound.moments[1].feedback, "RÄTT");
    EXPECT_EQ(live.sound.moments[1].right, "1");
    EXPECT_EQ(live.sound.moments[2].right, "2");
    EXPECT_EQ(live.form->lblFelRätt->text(), "RÄTT");
    EXPECT_EQ(live.form->Label2->text(), "2");
    EXPECT_EQ(live.form->Label5->text(), "1");
    EXPECT_NE(first, second);
}

TEST(MidiKeys, KeysAreLostWhileAMessageBoxIsOpen) {
    LiveWindow live;
    live.form->Text1->setText(QStringLiteral("1"));
    click(*live.form, "Command1");
    const int right = rightNote(*live.form);
    // A chord: the right key first. The result box opens while the others wait, and a key
    // pressed while it is open is lost too; the box is closed once that key has come.
    bool sentDuringBox = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            return;
        }
        if (!sentDuringBox) {
            sentDuringBox = true;
            live.listener->keyPressed(48, {});
        } else {
            static_cast<QMessageBox*>(box)->accept();
        }
    });
    watcher.start(5);
    for (const int note : {right, 60, 62}) {
        live.listener->keyPressed(note, {});
    }
    QTest::qWait(20);
    while (QApplication::activeModalWidget() != nullptr || !sentDuringBox) {
        QTest::qWait(5);
    }
    watcher.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(live.form->lblFelRätt->text(), "Övningen klar");
    EXPECT_TRUE(live.sound.moments.empty()) << live.sound.moments.front().name;

    // With the box closed, keys sound again.
    live.listener->keyPressed(64, {});
    QCoreApplication::processEvents();
    ASSERT_EQ(live.sound.moments.size(), 1U);
    EXPECT_EQ(live.sound.moments[0].name, "E2");
}

TEST(MidiKeys, ThePanelsTooltipAndDescriptionNameTheKeyboards) {
    Window window({0.5});
    QWidget* panel = window.form->Picture2;
    EXPECT_EQ(panel->toolTip(), "");
    EXPECT_EQ(panel->accessibleDescription(), "");
    window.form->form().setMidiKeyboards({"USB Keyboard MIDI 1"});
    EXPECT_EQ(panel->toolTip(), "Ansluten MIDI-klaviatur: USB Keyboard MIDI 1");
    EXPECT_EQ(panel->accessibleDescription(), panel->toolTip());
    window.form->form().setMidiKeyboards({"Digital Piano MIDI 1", "USB Keyboard MIDI 1"});
    EXPECT_EQ(panel->toolTip(),
              "Anslutna MIDI-klaviaturer: Digital Piano MIDI 1, USB Keyboard MIDI 1");
    EXPECT_EQ(panel->accessibleDescription(), panel->toolTip());
    window.form->form().setMidiKeyboards({});
    EXPECT_EQ(panel->toolTip(), "");
    EXPECT_EQ(panel->accessibleDescription(), "");
}

}  // namespace
}  // namespace melvanda
