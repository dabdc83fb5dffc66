// The window's one queue of actions, without any toolkit: what the user does while an answer is
// judged, a key sounds, the window is pumped or a box is open, and the order it is carried out
// in. The skin and the services write into one journal: "start", "stop", the verdicts, "(" and
// ")" around each sound, "box:<title>", "closed", and for the statistics' commands "stats:<answers
// kept>", "ask", "export:<answers kept>", "hard:<on>"; for the microphone "listen:<on>",
// "octaves:<on>", "desc:<the panel's description>" and "own" for a key sound announced to it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "exercise/answer.h"
#include "progress/recorder.h"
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

class Rig : public FormSkin,
            public SoundPlayer,
            public EventPump,
            public MessageBoxService,
            public HeardNoteListener {
  public:
    explicit Rig(const Row& row) : row_(row) {
        random_.setScript({positionRoll(5, 17), signRoll(0), positionRoll(3, 17), signRoll(0),
                           positionRoll(7, 17), signRoll(0), positionRoll(1, 17), signRoll(0)});
        form.Form_Load();
        form.setRecorder(&recorder_);
        form.setMicrophone(&microphone_, "default");
        journal.str("");
    }

    // Letters: S start, R the right key for the note now shown, W a wrong one (both MIDI
    // keys), K a key picked, I the instructions, Q "Avsluta", H an input event held back whose
    // replay opens the instructions; T "Statistik", E "Exportera resultat…", D "Radera
    // statistik…" (answered Ja), V "Öva mest på svåra toner"; L "Lyssna i mikrofonen", O "Godta
    // alla oktaver", U the right note heard an octave away, F the microphone stops.
    void act(std::string_view letters) {
        for (const char c : letters) {
            const int right =
                midiKeyOfEntry(soundEntryOf(expectedKey(form.state().Note, Clef::Treble)));
            switch (c) {
                case 'S':
                    form.Command1_Click();
                    break;
                case 'R':
                    form.Picture2_MidiNoteOn(right);
                    break;
                case 'W':
                    form.Picture2_MidiNoteOn(right + 2);
                    break;
                case 'K':
                    form.cboTonart_Click();
                    break;
                case 'I':
                    form.mnuInformation_Click();
                    break;
                case 'Q':
                    form.mnuAvsluta_Click();
                    break;
                case 'H':
                    form.holdBack(7);
                    break;
                case 'T':
                    form.mnuStatistik_Click();
                    break;
                case 'E':
                    form.mnuExportera_Click();
                    break;
                case 'D':
                    form.mnuRadera_Click();
                    break;
                case 'V':
                    form.mnuSvåraToner_Click();
                    break;
                case 'L':
                    form.mnuLyssna_Click();
                    break;
                case 'O':
                    form.mnuAllaOktaver_Click();
                    break;
                case 'U':
                    microphone_.hear(right + 12 <= HighestMidiKey ? right + 12 : right - 12);
                    break;
                case 'F':
                    microphone_.fail("gone");
                    break;
                default:
                    break;
            }
        }
    }

    std::ostringstream journal;
    RecordingSurface window, picture;
    ScriptedRandom random_;
    FakeClock clock_;
    FakePictureLoader pictures_;
    MemoryStore store_;
    ProgressRecorder recorder_{store_};
    Form form{window, picture, FormPorts{random_, clock_, *this, *this, *this, pictures_}, *this,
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
        form.Picture2_HeardNote(note);
    }
    void listeningFailed(const std::string& message) override { form.listeningFailed(message); }
    void hook(const Hooks& hooks, int& count) {
        const auto found = hooks.find(++count);
        if (found != hooks.end()) {
            act(found->second);
        }
    }
    ControlState controls() const override { return {"C-dur  A-moll", 2, 2, true}; }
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
        if (f.caption && !f.caption->empty()) {
            journal << *f.caption << ' ';
        }
    }
    void noteCountRefused() override {}
    void describePanel(std::string_view text) override { journal << "desc:" << text << ' '; }
    void close() override { journal << "closed "; }
    static std::size_t kept(const ProgressStore& store) { return store.answers().size(); }
    void showStatistics(const ProgressStore& store, int, std::string_view) override {
        journal << "stats:" << kept(store) << ' ';
    }
    std::string exportResults(const ProgressStore& store) override {
        journal << "export:" << kept(store) << ' ';
        return {};
    }
    void showMenuCheck(std::string_view item, bool checked) override {
        journal << (item == "mnuSvåraToner" ? "hard"
                    : item == "mnuLyssna"   ? "listen"
                                            : "octaves")
                << ':' << checked << ' ';
    }
    bool ask(std::string_view, std::string_view) override {
        journal << "ask ";
        return true;
    }
    void replayHeldEvent(int event) override {
        if (event == 7) {
            act("I");
        }
    }
    void play(std::string_view) override {
        journal << "( ";
        hook(row_.duringSound, sounds_);
        journal << ") ";
    }
    void pump() override { hook(row_.duringPump, pumps_); }
    void show(std::string_view title, std::string_view, Icon) override {
        journal << "box:" << title << ' ';
        hook(row_.duringBox, boxes_);
    }

    const Row& row_;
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
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        Rig rig(row);
        rig.act(row.script);
        EXPECT_EQ(rig.journal.str(), row.journal);
        EXPECT_FALSE(rig.form.busy());
    }
}

}  // namespace
}  // namespace melvanda
