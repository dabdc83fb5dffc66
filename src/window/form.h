#pragma once

// The program's one window, as its behaviour: start-up, the handlers named after the control and
// event that raise them, the menu commands and their boxes, and the order in which the user's
// actions are carried out. The staff, the answer panel and the exercise belong to it. A front
// end (the desktop window, the browser page) is a skin: it lays out the controls from the layout
// table, hands what the user does to handle(), and shows what it is told through FormSkin.
//
// The window is driven by events and never waits inside a call. An action (a press on the
// panel, a MIDI key, a control's or menu entry's handler) runs until it starts something that
// takes time (a key's sound, a box, the statistics window, the export's file dialog), and the
// rest of it runs when that reports back. Events that come meanwhile wait in one queue and are
// carried out in their order once the action before them has finished, sound and box included:
// a press that comes while a key sounds is judged after the sound, against the note then on the
// staff. Answers that wait when a box opens, and answers that come while it is open, are
// dropped, as the toolkit drops clicks on a window that a box blocks.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/answer_source.h"
#include "exercise/session.h"
#include "listen/announced_sound.h"
#include "panel/panel.h"
#include "services/message_box.h"
#include "staff/staff.h"
#include "window/layout.h"
#include "window/note_chooser.h"

namespace melvanda {

class Microphone;
class Timer;
struct StatisticsChoice;
class ProgressRecorder;
class ProgressStore;

// The controls a rule reads at the moment it needs them: what the user types into the key
// list's field counts from the next note on, and "Ljud" from the next sound, without a handler.
struct ControlState {
    std::string keyText;  // cboTonart's text, typed or picked
    bool sound = true;    // chkLjud
};

// What the window asks of its front end.
class FormSkin {
  public:
    using Closed = std::function<void()>;
    virtual ~FormSkin() = default;
    virtual ControlState controls() const = 0;
    // Text1's text.
    virtual std::string noteCountText() const = 0;
    // Start-up: the window goes on screen before anything is drawn on it.
    virtual void showWindow() = 0;
    // The key list's entries, and the text its field starts with; no entry is picked.
    virtual void fillKeyList(std::span<const std::string_view> entries, std::string_view text) = 0;
    virtual void focusStartButton() = 0;
    virtual void showRightCount(std::string_view text) = 0;
    virtual void showWrongCount(std::string_view text) = 0;
    virtual void showFeedback(const Feedback& feedback) = 0;
    // After the box that refused a note count: the user goes on editing the count.
    virtual void noteCountRefused() = 0;
    // The answer panel's tooltip and accessible description; empty for none.
    virtual void describePanel(std::string_view text) = 0;
    // "Avsluta": the program ends.
    virtual void close() = 0;
    // "Statistik": the statistics window of `store` for this clef and range and key, modal;
    // `closed` once the user has closed it.
    virtual void showStatistics(const ProgressStore& store, const StatisticsChoice& choice,
                                Closed closed) = 0;
    // "Exportera resultat…": the skin asks where to and writes `store`'s answers there as CSV
    // (progress/csv.h); `done` gets why that failed, naming the file, for a box, or nothing once
    // written or given up.
    virtual void exportResults(const ProgressStore& store,
                               std::function<void(std::string failure)> done) = 0;
    // A checkable menu entry, by its name in the layout table, shows `checked`; so does a radio
    // item, chosen or not.
    virtual void showMenuCheck(std::string_view item, bool checked) = 0;
    // The clef-and-range buttons show button `range` (0..3) chosen, or none (OwnSetRange) while
    // a set of one's own is practised; showing it runs no handler.
    virtual void showRange(int /*range*/) {}
    // "Välj toner…": `chooser` in a modal dialog of its own on a drawing area of its size (or
    // the same shape smaller), which the skin draws it on, forwards presses on (drawing it again
    // after each that changed it) and closes with "OK" once chooser.accept() agrees, or with
    // "Avbryt"; `closed` says which. A skin without such a dialog closes it at once, as
    // "Avbryt" does.
    using Chosen = std::function<void(bool ok)>;
    virtual void showNoteChooser(NoteChooser& /*chooser*/, Chosen closed) { closed(false); }
    // A press in the answer panel's drawing area, in the units the skin reported it in, turned
    // into panel units as the panel is scaled now.
    virtual Point panelPoint(double x, double y) const { return {x, y}; }
};

// What the user or a device did, as the window takes it in.
struct Event {
    enum class Kind : std::uint8_t {
        // A control or menu entry of the layout table, by its name ("Command1", "Option1_2",
        // "mnuOm"): its row's handler runs. A name the table does not have does nothing.
        Command,
        // A press on the answer panel at (x, y), in the skin's units (see
        // FormSkin::panelPoint); every button and every kind of pointer answers.
        Press,
        // A key of a MIDI keyboard went down, by its MIDI note number (60 is middle C).
        MidiKey,
        // A key of a MIDI keyboard went up: it is no longer held with the others of a chord.
        MidiKeyUp,
        // A chord struck at once, heard through the microphone: `chord` is the verdict on it.
        StruckChord,
        // A note played or sung into the microphone, by its MIDI note number.
        HeardNote,
        // The microphone stopped for good (missing, busy, went silent, or refused by the user):
        // its entry unticks itself. `text` is the reason, for a message box; empty where the
        // front end has told the user itself.
        MicrophoneStopped,
        // The answer panel's drawing area changed its size or the part of the panel it shows:
        // the panel is drawn again in its turn.
        PanelResized,
    };
    Kind kind = Kind::Command;
    std::string_view name{};
    double x = 0, y = 0;
    AnswerSource source = AnswerSource::Mouse;
    int note = 0;
    std::string text{};
    ChordVerdict chord{};

    static Event command(std::string_view name) { return {Kind::Command, name}; }
    static Event press(double x, double y, AnswerSource source = AnswerSource::Mouse) {
        return {Kind::Press, {}, x, y, source};
    }
    static Event midiKey(int note) { return {Kind::MidiKey, {}, 0, 0, AnswerSource::Midi, note}; }
    static Event heardNote(int note) {
        return {Kind::HeardNote, {}, 0, 0, AnswerSource::Microphone, note};
    }
    static Event midiKeyUp(int note) {
        return {Kind::MidiKeyUp, {}, 0, 0, AnswerSource::Midi, note};
    }
    static Event struckChord(ChordVerdict verdict) {
        Event event{Kind::StruckChord, {}, 0, 0, AnswerSource::Microphone};
        event.chord = std::move(verdict);
        return event;
    }
    static Event microphoneStopped(std::string box = {}) {
        return {Kind::MicrophoneStopped, {}, 0, 0, AnswerSource::Microphone, 0, std::move(box)};
    }
    static Event panelResized() { return {Kind::PanelResized}; }
    bool isAnswer() const {
        return kind == Kind::Press || kind == Kind::MidiKey || kind == Kind::HeardNote ||
               kind == Kind::StruckChord;
    }
};

// The platform services the window uses, all of which must outlive it.
struct FormPorts {
    RandomSource& random;
    Clock& clock;
    SoundPlayer& sound;  // may be swapped later, see setSound()
    MessageBoxService& messages;
    PictureLoader& pictures;
    ProgressRecorder* recorder = nullptr;  // may be set later, see setRecorder()
    // For what shows for a moment (the key heard, a stack's name); without one the key heard is
    // not marked, and a name stays until the next verdict.
    Timer* timer = nullptr;
};

class Form final : private ExerciseView, private SoundPlayer, private MessageBoxService {
  public:
    // `window` is the client area's drawing surface (the staff, with the clef picture as its
    // background), `picture2` the answer panel's. `decimalSeparator` gives the user's, for the
    // result's time; it is asked only when a result is composed.
    Form(Surface& window, Surface& picture2, FormPorts ports, FormSkin& skin,
         std::function<std::string()> decimalSeparator);

    void Form_Load();

    // The one way in for what the user and the devices do. Carried out at once when the window
    // is idle, else in its turn (see above).
    void handle(Event event);
    // Whether an action is being carried out or waits for a sound or a box to report back.
    bool busy() const { return running_; }

    // The handlers, which the layout table names for its controls and menu entries; they run
    // through handle() only, each in its turn.
    void Command1_Click();
    void cboTonart_Click();
    void Option1_Click(int index);
    void optVisa_Click(int index);
    void showStatistics();
    void exportResults();
    void clearStatistics();
    // Opens the microphone and closes it again (without one, the entry only ticks and unticks).
    bool listenToMicrophone(bool on);
    // A note heard counts by its name in any octave; keys of the panel and MIDI keyboards are
    // still judged by their octave.
    bool acceptAnyOctave(bool on);
    // Before the answers are kept there is nothing to weigh the notes by: it stays off.
    bool practiseHardNotes(bool on);
    // "Välj toner…": the chooser opens on the set or range in force; its "OK" practises the set
    // from the next exercise on (a set that is one of the ranges, as that range's button does),
    // "Avbryt" leaves everything as it was.
    void chooseNotes();
    // "Notnamn": the answer panel, the statistics and the export name the notes in style
    // `index` (NameStyle).
    void noteNames(int index);
    // "Övning": single notes (0, the window as it always was), intervals, triads or seventh
    // chords; the exercise stops, as for a key. Not kept between runs.
    void practice(int index);
    // Ends the program; answers the store still cannot write are counted in a box first.
    void mnuAvsluta_Click();
    void mnuInformation_Click();
    void mnuOm_Click();
    // The window's own close button: as "Avsluta", in its turn.
    void quit();

    // The MIDI keyboards now connected, named in the answer panel's description.
    void setMidiKeyboards(const std::vector<std::string>& names);
    // "Lyssna i mikrofonen" opens `microphone` on `device` and closes it again (null: the entry
    // only ticks and unticks); it must outlive its use. While it listens, every key sound is
    // announced to it as it starts, so that its echo in the room answers nothing.
    void setMicrophone(Microphone* microphone, std::string device);
    // The device listened to, named in the answer panel's description from now on while it
    // listens (the browser learns its microphone's name only once it is allowed to use it).
    void setListeningDevice(std::string_view device);
    bool listening() const { return listening_; }
    // Ticks "Lyssna i mikrofonen" in its turn, as the command line asks.
    void listenFromStart();
    // Sounds from now on go to `sound` (null: silence); it must outlive its use.
    void setSound(SoundPlayer* sound);
    // Answers from now on are kept by `recorder` (null: none are); it must outlive its use.
    void setRecorder(ProgressRecorder* recorder);

    const ExerciseState& state() const { return session_.state(); }
    const ExerciseSession& session() const { return session_; }
    // The clef-and-range button in force: the staff's, whichever button shows checked;
    // OwnSetRange while a set of one's own is practised, which set() then holds.
    int range() const { return range_; }
    int practised() const { return practice_; }
    const NoteSet& set() const { return set_; }
    NameStyle nameStyle() const { return nameStyle_; }
    Staff& staff() { return staff_; }
    const AnswerPanel& panel() const { return panel_; }
    const std::string& releaseDate() const { return ReleaseDate; }

  private:
    using Then = std::function<void()>;

    void drain();
    void run(const Event& event);
    void command(std::string_view name);
    void Picture2_MouseDown(double x, double y, AnswerSource source);
    void microphoneStopped(const std::string& box);
    // Once in a run, when the store says this run's answers are not reaching lasting storage.
    void tellIfAnswersNotKept();
    void setListening(bool on);
    // A checkable entry's mark shows `on`, found by its handler in the layout table.
    void showCheck(ToggleHandler toggle, bool on);
    bool checked(ToggleHandler toggle) const;
    void describePanel();
    // The answer panel again, with the keys and names in force.
    void drawPanel();
    void practiseSet(const NoteSet& set);

    // One more step of the action in progress, which something that reports back when it is done
    // (a sound, a box) calls then: it runs `then`, and the action finishes after the last step.
    // `closesBox`: the step is a box, which is closed once it is called.
    Then step(Then then, bool closesBox = false);
    // One of the action's steps has finished; with the last, the action has.
    void settle();

    // The view the exercise talks to.
    ExerciseSettings settings() const override;
    void showRightCount(std::string_view text) override;
    void showWrongCount(std::string_view text) override;
    void showFeedback(const Feedback& feedback) override;
    void noteCountRefused() override;
    void showStack(std::span<const int> keys, std::span<const int> marked) override;
    void showStackName(const Stack& stack) override;
    // The microphone hears chords struck against the stack asked now, if it listens.
    void tellMicrophoneStack();
    // The key of a note the microphone heard, marked on the panel for a moment.
    void markHeard(int note);
    // The exercise's sounds and boxes, and the window's own boxes, go through here, so that
    // the action waits for them.
    void play(std::string_view name, Ended ended, Starting starting) override;
    void show(std::string_view title, std::string_view text, Icon icon, Closed closed) override;
    void ask(std::string_view title, std::string_view text, Answered answered) override;
    // A box, a question, the statistics window or the export's file dialog opens: the answers
    // waiting are dropped, and those that come until it closes.
    void boxOpens();

    FormSkin& skin_;
    MessageBoxService& boxes_;
    ProgressRecorder* recorder_;
    std::string ReleaseDate;
    Surface& window_;
    // Between the exercise and the sound, so that a listening microphone hears of each key sound.
    SilentSound silence_;
    AnnouncedSound announced_;
    Staff staff_;
    AnswerPanel panel_;
    ExerciseSession session_;
    int range_ = 2;
    int displayMode_ = 2;
    NoteSet set_;
    NameStyle nameStyle_ = NameStyle::Swedish;
    NoteChooser chooser_;
    bool chosen_ = false;  // the chooser's last "OK"

    std::string keyboardsText_;
    Microphone* microphone_ = nullptr;
    std::string microphoneDevice_;
    std::string listeningDevice_;
    bool listening_ = false;
    bool anyOctave_ = false;
    // The check marks of the checkable menu entries, by their handlers.
    std::vector<std::pair<ToggleHandler, bool>> checks_;
    // The item chosen of each group of radio items.
    std::vector<std::pair<std::string_view, int>> radios_;
    bool checkShown_ = false;
    // Rarely more than a few events long: a vector is enough, and smaller in the page's module.
    std::vector<Event> queue_;
    bool running_ = false;   // an action has begun and not finished
    int steps_ = 0;          // of the action in progress: the steps not yet finished
    bool draining_ = false;  // the queue is being worked through further up the stack
    bool boxOpen_ = false;
    bool yes_ = false;  // the last question's answer
    bool toldNotKept_ = false;
    bool answered_ = false;  // the action in progress judged an answer
    bool ended_ = false;
    Timer* timer_;
    int practice_ = SingleNotes;
    std::vector<int> stackKeys_;  // the stack asked now, for the microphone
    // Which moment began last, and how many feedbacks were shown: a moment that ends after
    // another has begun, or after a verdict, changes nothing.
    int heardMoment_ = 0;
    int feedbackShown_ = 0;
    std::string stackName_;  // the name the label shows
};

}  // namespace melvanda
