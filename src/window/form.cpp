#include "window/form.h"

#include <algorithm>

#include "exercise/answer.h"
#include "progress/recorder.h"
#include "progress/store.h"
#include "services/microphone.h"
#include "texts/about.h"

namespace melvanda {

namespace {
// Every key sound lasts half a second.
constexpr std::chrono::milliseconds KeySoundLength{500};
}  // namespace

Form::Form(Surface& window, Surface& picture2, FormPorts ports, FormSkin& skin,
           std::function<std::string()> decimalSeparator)
    : skin_(skin),
      boxes_(ports.messages),
      recorder_(ports.recorder),
      window_(window),
      announced_(ports.sound,
                 [this](int note) {
                     if (listening_ && microphone_ != nullptr) {
                         microphone_->ownSound(note, KeySoundLength);
                     }
                 }),
      staff_(window),
      panel_(picture2),
      session_(
          window, staff_,
          ExercisePorts{ports.random, ports.clock, announced_, ports.pump,
                        static_cast<MessageBoxService&>(*this), ports.pictures, ports.recorder},
          static_cast<ExerciseView&>(*this), std::move(decimalSeparator)) {}

void Form::Form_Load() {
    running_ = true;
    ReleaseDate = MELVANDA_RELEASE_DATE;
    staff_.NoteX = 7000;
    skin_.showWindow();
    window_.setDrawWidth(5);
    window_.setPicture(nullptr);
    run({Kind::RangePick, 2});
    run({Kind::DisplayPick, 2});
    skin_.fillKeyList(KeyEntries, KeyEntries[0]);
    skin_.focusStartButton();
    // Whatever came meanwhile has its turn now.
    drain();
}

void Form::Command1_Click() {
    post({Kind::Start});
}

void Form::cboTonart_Click() {
    post({Kind::KeyPick});
}

void Form::Option1_Click(int index) {
    post({Kind::RangePick, index});
}

void Form::optVisa_Click(int index) {
    post({Kind::DisplayPick, index});
}

void Form::Picture2_MouseDown(int, int, double x, double y, AnswerSource source) {
    post({Kind::Press, 0, x, y, source});
}

void Form::Picture2_MidiNoteOn(int note) {
    post({Kind::MidiKey, note, 0, 0, AnswerSource::Midi});
}

void Form::Picture2_HeardNote(int note) {
    post({Kind::HeardNote, note, 0, 0, AnswerSource::Microphone});
}

void Form::mnuStatistik_Click() {
    post({Kind::Statistics});
}

void Form::mnuExportera_Click() {
    post({Kind::Export});
}

void Form::mnuRadera_Click() {
    post({Kind::Clear});
}

void Form::mnuLyssna_Click() {
    post({Kind::Listen});
}

void Form::mnuAllaOktaver_Click() {
    post({Kind::AllOctaves});
}

void Form::mnuSvåraToner_Click() {
    post({Kind::HardNotes});
}

void Form::setRecorder(ProgressRecorder* recorder) {
    recorder_ = recorder;
    session_.setRecorder(recorder);
    skin_.showMenuCheck("mnuSvåraToner", recorder != nullptr && recorder->hardNotes());
}

void Form::mnuAvsluta_Click() {
    post({Kind::Quit});
}

void Form::mnuInformation_Click() {
    post({Kind::Information});
}

void Form::mnuOm_Click() {
    post({Kind::About});
}

void Form::holdBack(int event) {
    post({Kind::Replay, event});
}

void Form::post(const Action& action) {
    if (ended_ || (boxOpen_ && action.isAnswer())) {
        return;
    }
    if (replaying_) {
        startedByReplay_.push_back(action);
        return;
    }
    queue_.push_back(action);
    if (!running_) {
        drain();
    }
}

void Form::drain() {
    running_ = true;
    while (!queue_.empty()) {
        const Action next = queue_.front();
        queue_.erase(queue_.begin());
        run(next);
    }
    running_ = false;
}

void Form::run(const Action& action) {
    switch (action.kind) {
        case Kind::Start:
            session_.start(skin_.noteCountText());
            break;
        case Kind::KeyPick:
            session_.keyPicked();
            break;
        case Kind::RangePick:
            session_.rangePicked(action.number);
            break;
        case Kind::DisplayPick:
            panel_.draw(static_cast<DisplayMode>(skin_.controls().displayMode));
            break;
        case Kind::Press: {
            const Point at = skin_.panelPoint(action.x, action.y);
            answer(panel_.keyAt(at.x, at.y), action.source);
            break;
        }
        case Kind::HeardNote:
            answerHeardNote(action.number);
            break;
        case Kind::MidiKey:
            // Outside an exercise a key the panel does not have has no sound to play.
            if (isPanelMidiKey(action.number) || state().ExerciseRunning != 0) {
                answer(keyOfMidiNote(action.number), action.source);
            }
            break;
        case Kind::Information:
            show(ProgramTitle, InstructionText, Icon::None);
            break;
        case Kind::About:
            show(AboutTitle,
                 aboutText(MELVANDA_VERSION_MAJOR, MELVANDA_VERSION_MINOR, MELVANDA_VERSION_PATCH,
                           ReleaseDate),
                 Icon::Information);
            break;
        case Kind::Statistics:
            if (recorder_ != nullptr) {
                const ControlState controls = skin_.controls();
                boxOpens();
                skin_.showStatistics(recorder_->store(), controls.range, controls.keyText);
                boxOpen_ = false;
            }
            break;
        case Kind::Export:
            if (recorder_ != nullptr) {
                boxOpens();
                const std::string failure = skin_.exportResults(recorder_->store());
                boxOpen_ = false;
                if (!failure.empty()) {
                    show("Exportera resultat", failure, Icon::None);
                }
            }
            break;
        case Kind::Clear:
            if (recorder_ != nullptr &&
                ask("Radera statistik", "Radera all statistik? Det går inte att ångra.")) {
                recorder_->store().clear();
            }
            break;
        case Kind::HardNotes:
            // Before the answers are kept there is nothing to weigh the notes by.
            if (recorder_ != nullptr) {
                recorder_->setHardNotes(!recorder_->hardNotes());
            }
            skin_.showMenuCheck("mnuSvåraToner", recorder_ != nullptr && recorder_->hardNotes());
            break;
        case Kind::Listen:
            setListening(!listening_);
            break;
        case Kind::ListenFailed:
            if (listening_) {
                setListening(false);
                if (!failure_.empty()) {
                    show("Lyssna i mikrofonen", failure_, Icon::None);
                }
            }
            break;
        case Kind::AllOctaves:
            allOctaves_ = !allOctaves_;
            skin_.showMenuCheck("mnuAllaOktaver", allOctaves_);
            break;
        case Kind::Quit:
            ended_ = true;
            queue_.clear();
            skin_.close();
            break;
        case Kind::Replay:
            replaying_ = true;
            skin_.replayHeldEvent(action.number);
            replaying_ = false;
            // What the event started runs in its place, before what waited behind it.
            queue_.insert(queue_.begin(), startedByReplay_.begin(), startedByReplay_.end());
            startedByReplay_.clear();
            break;
    }
}

void Form::answer(const ClickedKey& key, AnswerSource source) {
    session_.answer(key, source);
}

void Form::answerHeardNote(int note) {
    // A voice or a guitar sounds in another octave than it is written in: with "Godta alla
    // oktaver" the note counts as the key of its name that the staff asks for.
    if (allOctaves_ && state().ExerciseRunning != 0) {
        const Clef clef = clefOfRange(skin_.controls().range);
        const int fromC = ((note - LowestMidiKey) % 12 + 12) % 12;
        for (int key = LowestMidiKey + fromC; key <= HighestMidiKey; key += 12) {
            if (isRightAnswer(keyOfMidiNote(key), state().Note, clef)) {
                answer(keyOfMidiNote(key), AnswerSource::Microphone);
                return;
            }
        }
    }
    // Outside an exercise a key the panel does not have has no sound to play.
    if (isPanelMidiKey(note) || state().ExerciseRunning != 0) {
        answer(keyOfMidiNote(note), AnswerSource::Microphone);
    }
}

void Form::setMicrophone(Microphone* microphone, std::string device) {
    if (listening_ && microphone_ != nullptr) {
        microphone_->close();
    }
    microphone_ = microphone;
    microphoneDevice_ = std::move(device);
    if (listening_) {
        setListening(true);
    }
}

void Form::setListening(bool on) {
    listening_ = on;
    listeningDevice_ = on ? microphoneDevice_ : std::string();
    if (microphone_ != nullptr) {
        if (on) {
            microphone_->open(microphoneDevice_);
        } else {
            microphone_->close();
        }
    }
    skin_.showMenuCheck("mnuLyssna", on);
    describePanel();
}

void Form::listeningFailed(std::string_view box) {
    failure_ = box;
    post({Kind::ListenFailed});
}

void Form::setSound(SoundPlayer* sound) {
    announced_.setSound(sound != nullptr ? *sound : silence_);
}

void Form::setMidiKeyboards(const std::vector<std::string>& names) {
    keyboardsText_.clear();
    for (const std::string& name : names) {
        keyboardsText_ +=
            (keyboardsText_.empty()
                 ? names.size() == 1 ? "Ansluten MIDI-klaviatur: " : "Anslutna MIDI-klaviaturer: "
                 : ", ") +
            name;
    }
    describePanel();
}

void Form::setListeningDevice(std::string_view device) {
    if (listening_) {
        listeningDevice_ = device;
        describePanel();
    }
}

void Form::describePanel() {
    const std::string listeningText =
        listening_ ? "Lyssnar i mikrofonen: " + listeningDevice_ : std::string();
    const char* between = keyboardsText_.empty() || listeningText.empty() ? "" : "\n";
    skin_.describePanel(keyboardsText_ + between + listeningText);
}

ExerciseSettings Form::settings() const {
    ControlState controls = skin_.controls();
    return {std::move(controls.keyText), controls.range, controls.sound};
}

void Form::showRightCount(std::string_view text) {
    skin_.showRightCount(text);
}

void Form::showWrongCount(std::string_view text) {
    skin_.showWrongCount(text);
}

void Form::showFeedback(const Feedback& feedback) {
    skin_.showFeedback(feedback);
}

void Form::noteCountRefused() {
    skin_.noteCountRefused();
}

void Form::boxOpens() {
    boxOpen_ = true;
    std::erase_if(queue_, [](const Action& a) { return a.isAnswer(); });
}

void Form::show(std::string_view title, std::string_view text, Icon icon) {
    boxOpens();
    boxes_.show(title, text, icon);
    boxOpen_ = false;
}

bool Form::ask(std::string_view title, std::string_view text) {
    boxOpens();
    const bool yes = boxes_.ask(title, text);
    boxOpen_ = false;
    return yes;
}

}  // namespace melvanda
