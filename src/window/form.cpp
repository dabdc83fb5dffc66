#include "window/form.h"

#include <algorithm>

#include "progress/recorder.h"
#include "progress/store.h"
#include "texts/about.h"

namespace melvanda {

Form::Form(Surface& window, Surface& picture2, FormPorts ports, FormSkin& skin,
           std::function<std::string()> decimalSeparator)
    : skin_(skin),
      boxes_(ports.messages),
      recorder_(ports.recorder),
      window_(window),
      staff_(window),
      panel_(picture2),
      session_(
          window, staff_,
          ExercisePorts{ports.random, ports.clock, ports.sound, ports.pump,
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
        case Kind::MidiKey:
        case Kind::HeardNote:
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
    listeningText_ = device.empty() ? "" : "Lyssnar i mikrofonen: " + std::string(device);
    describePanel();
}

void Form::describePanel() {
    const char* between = keyboardsText_.empty() || listeningText_.empty() ? "" : "\n";
    skin_.describePanel(keyboardsText_ + between + listeningText_);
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
