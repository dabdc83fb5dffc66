// Intervals and chords in the window, without any toolkit: a stack answered through the window's
// one way in from every input (panel presses in any order, a marked key pressed again, a key
// outside the stack, MIDI keys held together and let go, notes heard one by one, a chord struck
// at once), what the panel marks meanwhile, the stack's name after "RÄTT" and the key heard,
// each for a moment, and the result box that counts stacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "services/microphone.h"
#include "support/doubles.h"
#include "support/recording_surface.h"
#include "window/form.h"

namespace melvanda {
namespace {

class Rig : public FormSkin {
  public:
    explicit Rig(std::string_view practice) {
        form.Form_Load();
        form.handle(Event::command(practice));
        form.handle(Event::command("Command1"));
    }

    std::vector<int> keys() const {
        const StackChoice* stack = form.session().stack();
        return stack ? stack->keys : std::vector<int>{};
    }

    // The press on the panel's key `midi`: a black key in the middle of its recorded edges, a
    // white key at its front.
    Event pressOn(int midi) const {
        const ClickedKey key = keyOfMidiNote(midi);
        if (key.blackKey == ClickedKey::noBlackKey) {
            return Event::press(key.whiteKey - 0.5, 0.2);
        }
        const auto entry = static_cast<std::size_t>(key.blackKey - 1);
        return Event::press(
            (form.panel().BlackKeyLeft[entry] + form.panel().BlackKeyRight[entry]) / 2, 0.7);
    }

    // One step: p press, d MIDI key down, u MIDI key up, h heard, each followed by the note's
    // index in the stack or x, the key a semitone above its top (outside the stack); c a chord
    // struck with every note, c-N without note N, c=N with note N alone, cx with x added; t the
    // moments pass; w five seconds pass.
    void step(std::string_view token) {
        const std::vector<int> k = keys();
        const std::string name = stackName(form.session().stack()->stack, NameStyle::Swedish);
        const int outside = k.back() + 1;
        const int note = token.size() > 1 && std::isdigit(static_cast<unsigned char>(token[1])) != 0
                             ? k[static_cast<std::size_t>(token[1] - '0')]
                             : outside;
        switch (token[0]) {
            case 'p':
                form.handle(pressOn(note));
                break;
            case 'd':
                form.handle(Event::midiKey(note));
                break;
            case 'u':
                form.handle(Event::midiKeyUp(note));
                break;
            case 'h':
                form.handle(Event::heardNote(note));
                break;
            case 'c': {
                ChordVerdict verdict{std::vector<bool>(k.size(), true), -1};
                if (token == "cx") {
                    verdict.extraNote = outside;
                } else if (token[1] == '=') {
                    verdict.present.assign(k.size(), false);
                    verdict.present[static_cast<std::size_t>(token[2] - '0')] = true;
                } else if (token.size() > 2) {
                    verdict.present[static_cast<std::size_t>(token[2] - '0')] = false;
                }
                form.handle(Event::struckChord(verdict));
                break;
            }
            case 't':
                timer.elapse();
                break;
            case 'w':
                clock.now += 5;
                break;
            default:
                break;
        }
        // What the step showed: the verdicts, the name, whether a new stack came, the marks
        // and the key heard by their index in the stack asked before the step.
        journal << token << ':';
        for (std::string caption : captions) {
            std::replace(caption.begin(), caption.end(), '\n', ' ');
            journal << (caption == name ? "namn" : caption) << ' ';
        }
        captions.clear();
        if (sound.played.size() != sounds) {
            journal << "ljud ";
            sounds = sound.played.size();
        }
        if (keys() != k) {
            journal << "ny ";
        }
        journal << 'm';
        for (const int marked : form.panel().marks()) {
            journal << std::find(k.begin(), k.end(), marked) - k.begin();
        }
        if (const std::optional<int> heard = form.panel().heard()) {
            const auto at = std::find(k.begin(), k.end(), *heard);
            journal << " h" << (at == k.end() ? std::string("x") : std::to_string(at - k.begin()));
        }
        journal << ' ';
    }

    std::vector<std::string> captions;
    std::ostringstream journal;
    RecordingSurface window, picture;
    ScriptedRandom random{{0.5, 0.1, 0.9, 0.3, 0.7, 0.05, 0.55, 0.25, 0.8, 0.45}};
    FakeClock clock;
    RecordingSound sound;
    std::size_t sounds = 0;
    RecordingMessageBox boxes;
    FakePictureLoader pictures;
    FakeTimer timer;
    Form form{window, picture, FormPorts{random, clock, sound, boxes, pictures, nullptr, &timer},
              *this, [] { return std::string(","); }};

  private:
    ControlState controls() const override { return {"C-dur  A-moll", true}; }
    std::string noteCountText() const override { return "2"; }
    void showWindow() override {}
    void fillKeyList(std::span<const std::string_view>, std::string_view) override {}
    void focusStartButton() override {}
    void showRightCount(std::string_view) override {}
    void showWrongCount(std::string_view) override {}
    void showFeedback(const Feedback& f) override {
        if (f.caption && !f.caption->empty()) {
            captions.emplace_back(*f.caption);
        }
    }
    void noteCountRefused() override {}
    void describePanel(std::string_view) override {}
    void close() override {}
    void showStatistics(const ProgressStore&, const StatisticsChoice&, Closed closed) override {
        closed();
    }
    void exportResults(const ProgressStore&, std::function<void(std::string)> done) override {
        done({});
    }
    void showMenuCheck(std::string_view, bool) override {}
};

struct Row {
    const char* what;
    const char* practice;
    const char* steps;
    const char* journal;
};

const Row Rows[] = {
    {"the panel's keys in any order, each sounding and marked", "mnuTriads", "p2 p0 p1 t",
     "p2:ljud m2 p0:ljud m02 p1:RÄTT namn ljud ny m t:RÄTT m "},
    {"a marked key pressed again is unmarked", "mnuIntervals", "p0 p0 p1 p0",
     "p0:ljud m0 p0:ljud m p1:ljud m1 p0:RÄTT namn ljud ny m "},
    {"a key outside the stack is wrong at once: the marks clear, the stack stays", "mnuSevenths",
     "p3 p1 px p0 p1 p2 p3",
     "p3:ljud m3 p1:ljud m13 px:FEL ljud m p0:ljud m0 p1:ljud m01 "
     "p2:ljud m012 p3:RÄTT namn ljud ny m "},
    {"MIDI keys held down together in any order, without a sound of the window's", "mnuTriads",
     "d1 d2 d0", "d1:m1 d2:m12 d0:RÄTT namn ny m "},
    {"a MIDI key let go before the last is down is no longer held", "mnuTriads", "d0 d1 u0 d2 d0",
     "d0:m0 d1:m01 u0:m1 d2:m12 d0:RÄTT namn ny m "},
    {"a MIDI key outside the stack is wrong", "mnuSevenths", "d0 d1 dx", "d0:m0 d1:m01 dx:FEL m "},
    {"notes heard one by one, each key marked for a moment", "mnuTriads", "h2 t h0 h1 t",
     "h2:m2 h2 t:m2 h0:m02 h0 h1:RÄTT namn ny m h1 t:RÄTT m "},
    {"a note heard again stays marked; one heard too late starts the stack over", "mnuIntervals",
     "h0 h0 w h1 h0", "h0:m0 h0 h0:m0 h0 w:m0 h0 h1:m1 h1 h0:RÄTT namn ny m h0 "},
    {"a note heard outside the stack is wrong, its key marked", "mnuTriads", "h0 hx t",
     "h0:m0 h0 hx:FEL m hx t:m "},
    {"a chord struck whole is right; with a note missing, the others are marked", "mnuSevenths",
     "c-2 h2 t c", "c-2:m013 h2:RÄTT namn ny m h2 t:RÄTT m c:RÄTT namn Övningen klar ny m "},
    {"a note struck alone marks its key, and for a moment as heard", "mnuTriads", "c=1 t",
     "c=1:m1 h1 t:m1 "},
    {"a chord struck with a note added is wrong, the added key marked", "mnuTriads", "cx c",
     "cx:FEL m hx c:RÄTT namn ny m hx "},
};

TEST(WindowStacks, EveryInputAnswersAStackAsThePanelDoes) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.what);
        Rig rig(row.practice);
        std::istringstream steps(row.steps);
        for (std::string token; steps >> token;) {
            if (rig.form.session().stack() == nullptr) {
                break;
            }
            rig.step(token);
        }
        EXPECT_EQ(rig.journal.str(), row.journal);
    }
}

// The microphone judges struck chords against the stack it was told: telling it the same stack
// again, as the marks change, would drop a strike that waits for its verdict.
TEST(WindowStacks, TheMicrophoneIsToldEachStackOnce) {
    struct TellingMicrophone : Microphone {
        std::vector<std::vector<int>> told;
        void open(const std::string&) override {}
        void close() override {}
        void ownSound(int, std::chrono::milliseconds) override {}
        void setStack(std::vector<int> keys, bool) override { told.push_back(std::move(keys)); }
    } microphone;
    Rig rig("mnuTriads");
    rig.form.setMicrophone(&microphone, "default");
    rig.form.handle(Event::command("mnuListen"));
    const std::vector<int> first = rig.keys();
    for (const char* token : {"h0", "px", "p0", "p1", "h1", "p2"}) {
        rig.step(token);
    }
    EXPECT_EQ(microphone.told, (std::vector<std::vector<int>>{first, rig.keys()}));
}

TEST(WindowStacks, TheResultCountsStacksAndSingleNotesAreAsBefore) {
    Rig rig("mnuTriads");
    for (int stack = 0; stack < 2; ++stack) {
        for (const int key : std::vector<int>(rig.keys())) {
            rig.form.handle(Event::midiKey(key));
        }
    }
    ASSERT_FALSE(rig.boxes.shown.empty());
    EXPECT_EQ(rig.boxes.shown.back().title, "Resultat:");
    EXPECT_TRUE(rig.boxes.shown.back().text.starts_with("Antal treklanger = 2\n"))
        << rig.boxes.shown.back().text;
    rig.form.handle(Event::command("mnuSingleNotes"));
    EXPECT_EQ(rig.form.session().stack(), nullptr);
    rig.form.handle(Event::command("Command1"));
    EXPECT_EQ(rig.form.session().stack(), nullptr);
    EXPECT_TRUE(rig.form.panel().marks().empty());
}

}  // namespace
}  // namespace melvanda
