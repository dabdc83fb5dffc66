// The window's one queue of actions, without any toolkit: what the user does while an answer is
// judged, a key sounds or a box is open, and the order it is carried out in, whether the sounds
// and boxes report back at once or later. The skin and the services write into one journal:
// "start", "stop", the verdicts, "(" and
// ")" around each sound, "box:<title>", "closed", and for the statistics' commands "stats:<answers
// kept>", "ask", "export:<answers kept>", "hard:<on>"; for the microphone "listen:<on>",
// "octaves:<on>", "desc:<the panel's description>" and "own" for a key sound announced to it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "exercise/answer.h"
#include "progress/recorder.h"
#include "progress/statistics.h"
#include "progress/store.h"
#include "support/doubles.h"
#include "support/fake_microphone.h"
#include "support/recording_surface.h"
#include "window/form.h"

namespace melvanda {
namespace {

using Hooks = std::map<int, std::string>;  // the n-th sound, pump or box (1-based): what comes

struct Row {
    const char* name;
    const char* noteCount;
    const char* script;  // what the user does first
    Hooks duringSound, duringPump, duringBox;
    const char* journal;
};

// The sounds and boxes report back when they are done: at once, inside the call that started
// them, or later, when the test delivers what is pending, as a real device and a real user do.
enum class Completion { AtOnce, Later };

class Rig : public FormSkin,
            public SoundPlayer,
            public MessageBoxService,
            public HeardNoteListener {
  public:
    Rig(const Row& row, Completion completion) : row_(row), completion_(completion) {
        random_.setScript({positionRoll(5, 17), signRoll(0), positionRoll(3, 17), signRoll(0),
                           positionRoll(7, 17), signRoll(0), positionRoll(1, 17), signRoll(0)});
        form.Form_Load();
        form.setRecorder(&recorder_);
        form.setMicrophone(&microphone_, "default");
        journal.str("");
    }

    // Letters: S start, R the right key for the note now shown, W a wrong one (both MIDI
    // keys), K a key picked, I the instructions, Q "Avsluta", H a click on "Instruktioner" whose
    // command waits its turn while the window is busy (the menu took the click at once); T
    // "Statistik", E "Exportera resultat…", D "Radera statistik…" (answered Ja), V "Öva mest på
    // svåra toner"; L "Lyssna i mikrofonen", O "Godta alla oktaver", U the right note heard an
    // octave away, X the wrong key W heard, F the microphone stops; N the store cannot write any
    // more. The commands go by their entries' names.
    void act(std::string_view letters) {
        for (const char c : letters) {
            const int right =
                midiKeyOfEntry(soundEntryOf(expectedKey(form.state().Note, Clef::Treble)));
            const auto command = [this](std::string_view name) {
                form.handle(Event::command(name));
            };
            switch (c) {
                case 'S':
                    command("Command1");
                    break;
                case 'R':
                    form.handle(Event::midiKey(right));
                    break;
                case 'W':
                    form.handle(Event::midiKey(right + 2));
                    break;
                case 'K':
                    command("cboTonart");
                    break;
                case 'I':
                case 'H':
                    command("mnuInformation");
                    break;
                case 'Q':
                    command("mnuAvsluta");
                    break;
                case 'T':
                    command("mnuStatistics");
                    break;
                case 'E':
                    command("mnuExportResults");
                    break;
                case 'D':
                    command("mnuClearStatistics");
                    break;
                case 'V':
                    command("mnuHardNotes");
                    break;
                case 'L':
                    command("mnuListen");
                    break;
                case 'O':
                    command("mnuAnyOctave");
                    break;
                case 'U':
                    microphone_.hear(right + 12 <= HighestMidiKey ? right + 12 : right - 12);
                    break;
                case 'X':
                    microphone_.hear(right + 2);
                    break;
                case 'F':
                    microphone_.fail("gone");
                    break;
                case 'N':
                    store_.full = true;
                    break;
                default:
                    break;
            }
        }
    }

    // Everything pending reports back, in the order it began, until nothing is.
    void completeAll() {
        while (!pending_.empty()) {
            auto next = std::move(pending_.front());
            pending_.erase(pending_.begin());
            next();
        }
    }

    std::ostringstream journal;
    std::vector<std::pair<std::string, bool>> checks;  // every check mark shown
    RecordingSurface window, picture;
    ScriptedRandom random_;
    FakeClock clock_;
    FakePictureLoader pictures_;
    FakeTimer timer_;
    // Keeps answers in memory; once `full`, as a store on a full disk does: none reach the disk.
    struct FillingStore : MemoryStore {
        bool full = false;
        Keeping keeping() const override { return full ? Keeping::InMemory : Keeping::Kept; }
        std::size_t finishWriting(std::chrono::milliseconds) override {
            return full ? answers().size() : 0;
        }
    } store_;
    ProgressRecorder recorder_{store_};
    Form form{window, picture,
              FormPorts{random_, clock_, *this, *this, pictures_, nullptr, &timer_}, *this,
              [] { return std::string(","); }};

  private:
    struct JournalMicrophone : test::FakeMicrophone {
        JournalMicrophone(HeardNoteListener& listener, std::ostringstream& journal)
            : FakeMicrophone(listener), journal_(journal) {}
        void ownSound(int, std::chrono::milliseconds) override { journal_ << "own "; }
        std::ostringstream& journal_;
    };
    JournalMicrophone microphone_{*this, journal};

    void noteHeard(int note, std::chrono::steady_clock::time_point) override {
        form.handle(Event::heardNote(note));
    }
    void listeningFailed(MicrophoneTrouble, const std::string& message) override {
        form.handle(Event::microphoneStopped(message));
    }
    void hook(const Hooks& hooks, int& count) {
        const auto found = hooks.find(++count);
        if (found != hooks.end()) {
            act(found->second);
        }
    }
    // What reports back when it is done: now, or when the test delivers it.
    void report(std::function<void()> done) {
        if (completion_ == Completion::AtOnce) {
            done();
        } else {
            pending_.push_back(std::move(done));
        }
    }
    ControlState controls() const override { return {"C-dur  A-moll", true}; }
    std::string noteCountText() const override { return row_.noteCount; }
    void showWindow() override {}
    void fillKeyList(std::span<const std::string_view>, std::string_view) override {}
    void focusStartButton() override {}
    void showRightCount(std::string_view text) override {
        if (text == "0" || text.empty()) {
            journal << (text.empty() ? "stop " : "start ");
        }
    }
    void showWrongCount(std::string_view) override {}
    void showFeedback(const Feedback& f) override {
        // The window used to let waiting input in before its result's caption.
        if (f.points == 12) {
            hook(row_.duringPump, pumps_);
        }
        if (f.caption && !f.caption->empty()) {
            journal << *f.caption << ' ';
        }
    }
    void noteCountRefused() override {}
    void describePanel(std::string_view text) override { journal << "desc:" << text << ' '; }
    void close() override { journal << "closed "; }
    static std::size_t kept(const ProgressStore& store) { return store.answers().size(); }
    void showStatistics(const ProgressStore& store, const StatisticsChoice&,
                        FormSkin::Closed closed) override {
        journal << "stats:" << kept(store) << ' ';
        report(std::move(closed));
    }
    void exportResults(const ProgressStore& store, std::function<void(std::string)> done) override {
        journal << "export:" << kept(store) << ' ';
        report([done = std::move(done)] { done({}); });
    }
    void showMenuCheck(std::string_view item, bool checked) override {
        checks.emplace_back(item, checked);
        journal << (item == "mnuHardNotes" ? "hard"
                    : item == "mnuListen"  ? "listen"
                                           : "octaves")
                << ':' << checked << ' ';
    }
    void ask(std::string_view, std::string_view, Answered answered) override {
        journal << "ask ";
        report([answered = std::move(answered)] { answered(true); });
    }
    void play(std::string_view, Ended ended, Starting starting) override {
        if (starting) {
            starting();
        }
        journal << "( ";
        hook(row_.duringSound, sounds_);
        report([this, ended = std::move(ended)] {
            journal << ") ";
            // The window used to let waiting input in after each sound.
            hook(row_.duringPump, pumps_);
            ended();
        });
    }
    void show(std::string_view title, std::string_view, Icon,
              MessageBoxService::Closed closed) override {
        journal << "box:" << title << ' ';
        hook(row_.duringBox, boxes_);
        report(std::move(closed));
    }

    const Row& row_;
    Completion completion_;
    std::vector<std::function<void()>> pending_;
    int sounds_ = 0, pumps_ = 0, boxes_ = 0;
};

const Row Rows[] = {
    {"keys during a right answer's sound wait for it, judged against the next note",
     "3",
     "SR",
     {{1, "RW"}},
     {},
     {},
     "start RÄTT ( ) RÄTT ( ) ( ) FEL "},
    {"a key during a pump waits until the answer has finished",
     "3",
     "SW",
     {},
     {{1, "R"}},
     {},
     "start ( ) FEL RÄTT ( ) "},
    {"a key picked during a wrong key's sound stops the exercise after the verdict",
     "3",
     "SW",
     {{1, "K"}},
     {},
     {},
     "start ( ) FEL stop "},
    {"answers waiting when a box opens, and coming while it is open, are dropped",
     "1",
     "SR",
     {},
     {{1, "W"}},
     {{1, "W"}},
     "start RÄTT Övningen klar box:Resultat: "},
    {"a box from the menu drops the answers behind it",
     "3",
     "SW",
     {{1, "IW"}},
     {},
     {},
     "start ( ) FEL box:MELVANDA "},
    {"nothing after \"Avsluta\" is carried out",
     "3",
     "SR",
     {{1, "QR"}},
     {},
     {},
     "start RÄTT ( ) closed "},
    {"a held-back event replays in its turn; what it starts runs before what waited behind it",
     "3",
     "SW",
     {{1, "HK"}},
     {},
     {},
     "start ( ) FEL box:MELVANDA stop "},
    {"the statistics' commands wait their turn; a question drops the answers behind it",
     "3",
     "SR",
     {{1, "TVDWE"}},
     {},
     {},
     "start RÄTT ( ) stats:1 hard:1 ask export:0 "},
    {"a note heard an octave away is wrong unless every octave is accepted; key sounds are "
     "announced to the microphone",
     "3",
     "SLUOU",
     {},
     {},
     {},
     "start listen:1 desc:Lyssnar i mikrofonen: default own ( ) FEL octaves:1 RÄTT own ( ) "},
    {"answers that are not kept are told once; what is still not kept at the end, before it",
     "3",
     "SRNWRQ",
     {},
     {},
     {},
     "start RÄTT ( ) ( ) FEL box:MELVANDA RÄTT ( ) box:MELVANDA closed "},
    {"a microphone that stops unticks its item with a box, and hears nothing more",
     "3",
     "SLFUR",
     {},
     {},
     {},
     "start listen:1 desc:Lyssnar i mikrofonen: default listen:0 desc: box:Lyssna i mikrofonen "
     "RÄTT ( ) "},
};

TEST(FormQueue, ActionsAreCarriedOutOneAtATimeInTheirOrder) {
    for (const Completion completion : {Completion::AtOnce, Completion::Later}) {
        for (const Row& row : Rows) {
            SCOPED_TRACE(std::string(row.name) +
                         (completion == Completion::Later ? ", reported later" : ""));
            Rig rig(row, completion);
            // The user's next step comes once the window has finished the last one.
            for (const char letter : std::string_view(row.script)) {
                rig.act({&letter, 1});
                rig.completeAll();
            }
            EXPECT_EQ(rig.journal.str(), row.journal);
            EXPECT_FALSE(rig.form.busy());
        }
    }
}

// The key of a note heard is marked when the note's turn comes, right or wrong, and for a moment:
// a moment that ends after another note was heard leaves that note's mark.
TEST(FormQueue, TheKeyHeardIsMarkedForAMomentWhenItsTurnComes) {
    const Row row{"", "3", "", {}, {}, {}, ""};
    Rig rig(row, Completion::Later);
    rig.act("SLU");
    const std::optional<int> octaveAway = rig.form.panel().heard();
    ASSERT_TRUE(octaveAway);
    rig.act("X");  // waits behind the first note's sound
    EXPECT_EQ(rig.form.panel().heard(), octaveAway);
    rig.timer_.elapse();
    EXPECT_EQ(rig.form.panel().heard(), std::nullopt);
    rig.completeAll();
    const std::optional<int> wrong = rig.form.panel().heard();
    EXPECT_EQ(wrong, *octaveAway - 10);
    rig.act("U");
    rig.completeAll();
    ASSERT_EQ(rig.timer_.started.size(), 2U);
    rig.timer_.started.front().elapsed();
    EXPECT_EQ(rig.form.panel().heard(), octaveAway);
    rig.timer_.started.back().elapsed();
    EXPECT_EQ(rig.form.panel().heard(), std::nullopt);
    EXPECT_EQ(rig.journal.str(),
              "start listen:1 desc:Lyssnar i mikrofonen: default own ( ) FEL own ( ) FEL own ( ) "
              "FEL ");
}

}  // namespace
}  // namespace melvanda

namespace melvanda {
namespace {

// A checkable entry is one row of the layout table and one handler: each turns on and off by
// its name, and shows its mark; a name the table does not have does nothing.
TEST(FormCommands, EveryCheckableEntryTogglesByItsName) {
    const Row quiet{"", "3", "", {}, {}, {}, ""};
    Rig rig(quiet, Completion::AtOnce);
    for (const MenuSpec& menu : Menus) {
        for (const MenuItemSpec& item : menu.items) {
            if (!item.checkable()) {
                continue;
            }
            SCOPED_TRACE(std::string(item.name));
            for (const bool on : {true, false}) {
                rig.checks.clear();
                rig.form.handle(Event::command(item.name));
                EXPECT_EQ(
                    rig.checks,
                    (std::vector<std::pair<std::string, bool>>{{std::string(item.name), on}}));
            }
        }
    }
    const std::string before = rig.journal.str();
    rig.form.handle(Event::command("mnuNoSuchEntry"));
    rig.form.handle(Event::command("Label3"));  // a control that runs nothing
    EXPECT_EQ(rig.journal.str(), before);
    EXPECT_FALSE(rig.form.busy());
}

}  // namespace
}  // namespace melvanda
