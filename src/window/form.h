#pragma once

// The program's one window, as its behaviour: start-up, the handlers named after the control and
// event that raise them, the menu commands and their boxes, and the order in which the user's
// actions are carried out. The staff, the answer panel and the exercise belong to it. A front
// end (the desktop window, the browser page) is a skin: it lays out the controls from the layout
// table, forwards what the user does to the handlers here, and shows what it is told through
// FormSkin.
//
// One action at a time: every action (a press on the panel, a MIDI key, a control's handler, a
// menu command) is queued and carried out after the one before it has finished, sound and box
// included, so a press that comes while a key sounds is judged once the sound has ended,
// against the note then on the staff. None is carried out inside an event pump. Answers that
// wait when a box opens, and answers that come while it is open, are dropped, as the toolkit
// drops clicks on a window that a box blocks.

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

namespace melvanda {

class Microphone;
class ProgressStore;

// The controls as they are at the moment they are read.
struct ControlState {
    std::string keyText;  // cboTonart's text, typed or picked
    int range = 2;        // the selected Option1 button, 0..3
    int displayMode = 2;  // the selected optVisa button, 0..2
    bool sound = true;    // chkLjud
};

// What the window asks of its front end.
class FormSkin {
  public:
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
    // "Statistik": the statistics window of `store` for this clef and range and key, modal.
    virtual void showStatistics(const ProgressStore& store, int range,
                                std::string_view keyText) = 0;
    // "Exportera resultat…": the skin asks where to, and writes `store`'s answers there as CSV.
    // Returns why that failed, naming the file, for a box; empty when written or given up.
    virtual std::string exportResults(const ProgressStore& store) = 0;
    // A checkable menu entry, by its name in the layout table, shows `checked`.
    virtual void showMenuCheck(std::string_view item, bool checked) = 0;
    // A press in the answer panel's drawing area, in the units the skin reported it in, turned
    // into panel units as the panel is scaled now.
    virtual Point panelPoint(double x, double y) const { return {x, y}; }
    // An input event the skin held back while an action ran (see Form::holdBack) has its turn:
    // the skin lets it take effect now.
    virtual void replayHeldEvent(int event) { (void)event; }
};

// The platform services the window uses, all of which must outlive it: the exercise's own, which
// the window hands on, its boxes going through itself.
using FormPorts = ExercisePorts;

class Form final : private ExerciseView, private MessageBoxService {
  public:
    // `window` is the client area's drawing surface (the staff, with the clef picture as its
    // background), `picture2` the answer panel's. `decimalSeparator` gives the user's, for the
    // result's time; it is asked only when a result is composed.
    Form(Surface& window, Surface& picture2, FormPorts ports, FormSkin& skin,
         std::function<std::string()> decimalSeparator);

    void Form_Load();

    // The handlers. Each is carried out in its turn (see above).
    void Command1_Click();
    void cboTonart_Click();
    void Option1_Click(int index);
    void optVisa_Click(int index);
    // A press at (x, y) on the answer panel, in the skin's units (see FormSkin::panelPoint);
    // every button and every kind of pointer answers.
    void Picture2_MouseDown(int button, int shift, double x, double y,
                            AnswerSource source = AnswerSource::Mouse);
    // A key of a MIDI keyboard went down, by its MIDI note number (60 is middle C): it answers
    // as a press on the panel's key of that pitch. Outside an exercise a key the panel does not
    // have does nothing.
    void Picture2_MidiNoteOn(int note);
    // A note played or sung into the microphone, by its MIDI note number: it answers as a MIDI
    // key of that pitch does, or with "Godta alla oktaver" on, as the key of that name in
    // whichever octave the note on the staff asks for.
    void Picture2_HeardNote(int note);
    void mnuStatistik_Click();
    void mnuExportera_Click();
    void mnuRadera_Click();
    void mnuLyssna_Click();
    void mnuAllaOktaver_Click();
    void mnuSvåraToner_Click();
    void mnuAvsluta_Click();
    void mnuInformation_Click();
    void mnuOm_Click();

    // The skin held back input event `event` because an action was running; it is replayed in
    // its turn, and the actions it starts then run in its place.
    void holdBack(int event);
    // Whether an action is being carried out (the skin then holds back its input).
    bool busy() const { return running_; }

    // The MIDI keyboards now connected, named in the answer panel's description.
    void setMidiKeyboards(const std::vector<std::string>& names);
    // "Lyssna i mikrofonen" opens `microphone` on `device` and closes it again (null: the item
    // only ticks and unticks); it must outlive its use. While it listens, every key sound is
    // announced to it first, so that its echo in the room answers nothing.
    void setMicrophone(Microphone* microphone, std::string device);
    // The device listened to, named in the answer panel's description from now on while it
    // listens (the browser learns its microphone's name only once it is allowed to use it).
    void setListeningDevice(std::string_view device);
    // The microphone stopped for good (missing, busy, went silent, or refused by the user): the
    // item turns itself off. `box` is the reason, for a message box; empty when the front end
    // has told the user itself.
    void listeningFailed(std::string_view box = {});
    bool listening() const { return listening_; }
    // Sounds from now on go to `sound` (null: silence); it must outlive its use.
    void setSound(SoundPlayer* sound);
    // Answers from now on are kept by `recorder` (null: none are); it must outlive its use.
    void setRecorder(ProgressRecorder* recorder);

    const ExerciseState& state() const { return session_.state(); }
    const ExerciseSession& session() const { return session_; }
    Staff& staff() { return staff_; }
    const AnswerPanel& panel() const { return panel_; }
    const std::string& releaseDate() const { return ReleaseDate; }

  private:
    enum class Kind : std::uint8_t {
        Start,
        KeyPick,
        RangePick,
        DisplayPick,
        Press,
        MidiKey,
        HeardNote,
        Information,
        About,
        Statistics,
        Export,
        Clear,
        HardNotes,
        Listen,
        ListenFailed,
        AllOctaves,
        Quit,
        Replay
    };
    struct Action {
        Kind kind;
        int number = 0;  // the button's index, the MIDI note, the held event
        double x = 0, y = 0;
        AnswerSource source = AnswerSource::Mouse;
        bool isAnswer() const {
            return kind == Kind::Press || kind == Kind::MidiKey || kind == Kind::HeardNote;
        }
    };
    void post(const Action& action);
    void drain();
    void run(const Action& action);
    void answer(const ClickedKey& key, AnswerSource source);
    void answerHeardNote(int note);
    void setListening(bool on);
    void describePanel();

    // The view the exercise talks to.
    ExerciseSettings settings() const override;
    void showRightCount(std::string_view text) override;
    void showWrongCount(std::string_view text) override;
    void showFeedback(const Feedback& feedback) override;
    void noteCountRefused() override;
    // Every box of the window opens through here.
    void show(std::string_view title, std::string_view text, Icon icon) override;

    // A box, a question, the statistics window or the export's file dialog opens: the answers
    // waiting are dropped, and those that come until it closes.
    void boxOpens();
    // A question box, through the same door as the others.
    bool ask(std::string_view title, std::string_view text) override;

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

    std::string keyboardsText_;
    Microphone* microphone_ = nullptr;
    std::string microphoneDevice_;
    std::string listeningDevice_;
    bool listening_ = false;
    bool allOctaves_ = false;
    std::string failure_;
    // Rarely more than a few actions long: a vector is enough, and smaller in the page's module.
    std::vector<Action> queue_;
    std::vector<Action> startedByReplay_;
    bool running_ = false;
    bool replaying_ = false;
    bool boxOpen_ = false;
    bool ended_ = false;
};

}  // namespace melvanda
