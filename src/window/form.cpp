#include "window/form.h"

#include <algorithm>
#include <utility>

#include "exercise/answer.h"
#include "progress/recorder.h"
#include "progress/statistics.h"
#include "progress/statistics_view.h"
#include "progress/store.h"
#include "services/microphone.h"
#include "services/timer.h"
#include "texts/about.h"

namespace melvanda {

namespace {
// How long "Avsluta" lets the store write what waits: a disk that had room again writes
// thousands of answers in that time; one still full does not get better by waiting longer.
constexpr std::chrono::milliseconds FinalWrite{2000};

// How long the key heard stays marked: long enough to be seen after looking up from the
// instrument, short enough to be gone before the next note of a quick passage.
constexpr std::chrono::milliseconds HeardMoment{1200};
// How long a stack's name stays before the verdict's "RÄTT" again: a name of a few words read.
constexpr std::chrono::milliseconds NameMoment{2000};

// The feedback label's inside, in pixels, and the bold control font's size there.
constexpr double LabelWidth = 125;
constexpr double LabelHeight = 37;
constexpr double FeedbackPoints = 18;
constexpr double LineHeight = 1.2;  // of the font's size, from one line to the next

// A line's width in ems of Liberation Sans Bold, near enough to choose a size by: the narrow
// letters and signs, the wide, the capitals and the rest.
double widthInEms(std::string_view line) {
    double ems = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c & 0xC0) == 0x80) {
            continue;  // the rest of a letter such as ö, counted at its first byte
        }
        ems +=
            std::string_view("iljtfr ,.-()1'").find(static_cast<char>(c)) != std::string_view::npos
                ? 0.33
            : c == 'm' || c == 'w' || c == 'M' || c == 'W' ? 0.89
            : c >= 'A' && c <= 'Z'                         ? 0.72
                                                           : 0.6;
    }
    return ems;
}

// A stack's name as the feedback label shows it: on one line at the verdict's size where it
// fits; else smaller, and where that is still too small, its inversion on a line of its own
// ("a-moll," over "första omvändningen"), both at the size the longer line fits.
std::pair<std::string, double> fittedName(const std::string& name) {
    const auto pointsFor = [](double ems, int lines) {
        const double byWidth = LabelWidth / ems;
        const double byHeight = LabelHeight / (lines * LineHeight);
        return std::min({FeedbackPoints, byWidth * 72 / 96, byHeight * 72 / 96});
    };
    const double oneLine = pointsFor(widthInEms(name), 1);
    const std::size_t comma = name.find(", ");
    if (oneLine >= 11 || comma == std::string::npos) {
        return {name, oneLine};
    }
    const std::string first = name.substr(0, comma + 1);
    const std::string second = name.substr(comma + 2);
    const double twoLines = pointsFor(std::max(widthInEms(first), widthInEms(second)), 2);
    if (twoLines <= oneLine) {
        return {name, oneLine};
    }
    return {first + "\n" + second, twoLines};
}
}  // namespace

Form::Form(Surface& window, Surface& picture2, FormPorts ports, FormSkin& skin,
           std::function<std::string()> decimalSeparator)
    : skin_(skin),
      boxes_(ports.messages),
      recorder_(ports.recorder),
      window_(window),
      announced_(ports.sound),
      staff_(window),
      panel_(picture2),
      session_(
          window, staff_,
          ExercisePorts{ports.random, ports.clock, static_cast<SoundPlayer&>(*this),
                        static_cast<MessageBoxService&>(*this), ports.pictures, ports.recorder},
          static_cast<ExerciseView&>(*this), std::move(decimalSeparator)),
      chooser_(ports.pictures),
      timer_(ports.timer) {
    forEachMenuItem([this](const MenuItemSpec& item) {
        if (item.checkable()) {
            checks_.emplace_back(item.toggle, item.checked);
        }
        if (item.radio() && item.checked) {
            radios_.emplace_back(item.group, item.index);
        }
    });
}

void Form::Form_Load() {
    running_ = true;
    ++steps_;
    ReleaseDate = MELVANDA_RELEASE_DATE;
    staff_.NoteX = 7000;
    skin_.showWindow();
    window_.setDrawWidth(5);
    window_.setPicture(nullptr);
    Option1_Click(2);
    optVisa_Click(2);
    skin_.fillKeyList(KeyEntries, KeyEntries[0]);
    skin_.focusStartButton();
    settle();
}

void Form::handle(Event event) {
    if (ended_ || (boxOpen_ && event.isAnswer())) {
        return;
    }
    if (event.kind == Event::Kind::Command) {
        // The name may be the page's, gone once this call returns: the table's own is kept.
        const ControlSpec* control = findControl(event.name);
        const MenuItemSpec* item = control ? nullptr : findMenuItem(event.name);
        if (control == nullptr && item == nullptr) {
            return;
        }
        event.name = control ? control->name : item->name;
    }
    queue_.push_back(std::move(event));
    drain();
}

void Form::drain() {
    // An action whose steps all finish before it returns ends inside run(): the loop here takes
    // the next, rather than a call further down, so that a long queue never deepens the stack.
    if (draining_) {
        return;
    }
    draining_ = true;
    while (!running_ && !ended_ && !queue_.empty()) {
        const Event next = std::move(queue_.front());
        queue_.erase(queue_.begin());
        running_ = true;
        ++steps_;
        run(next);
        settle();
    }
    draining_ = false;
}

void Form::settle() {
    if (--steps_ > 0) {
        return;
    }
    // Once an answer has been judged, sounded and shown, the pupil may be told that it is not
    // being kept, before anything else happens.
    if (std::exchange(answered_, false)) {
        ++steps_;
        tellIfAnswersNotKept();
        settle();
        return;
    }
    running_ = false;
    drain();
}

Form::Then Form::step(Then then, bool closesBox) {
    ++steps_;
    return [this, then = std::move(then), closesBox] {
        if (closesBox) {
            boxOpen_ = false;
        }
        if (then) {
            then();
        }
        settle();
    };
}

void Form::run(const Event& event) {
    switch (event.kind) {
        case Event::Kind::Command:
            command(event.name);
            break;
        case Event::Kind::Press:
            Picture2_MouseDown(event.x, event.y, event.source);
            answered_ = true;
            break;
        case Event::Kind::MidiKey:
            session_.answerPlayed(event.note, event.source, false);
            answered_ = true;
            break;
        case Event::Kind::HeardNote:
            markHeard(event.note);
            session_.answerPlayed(event.note, event.source, anyOctave_);
            answered_ = true;
            break;
        case Event::Kind::MidiKeyUp:
            session_.answerReleased(event.note);
            break;
        case Event::Kind::StruckChord: {
            // A piano's notes played one by one come as strikes of one note each: the key heard
            // is marked as in single notes; a key outside the stack is what the pupil must see.
            const std::vector<bool>& present = event.chord.present;
            if (event.chord.extraNote >= 0) {
                markHeard(event.chord.extraNote);
            } else if (std::count(present.begin(), present.end(), true) == 1 &&
                       present.size() == stackKeys_.size()) {
                markHeard(stackKeys_[static_cast<std::size_t>(
                    std::find(present.begin(), present.end(), true) - present.begin())]);
            }
            session_.answerStruck(event.chord);
            answered_ = true;
            break;
        }
        case Event::Kind::MicrophoneStopped:
            microphoneStopped(event.text);
            break;
        case Event::Kind::PanelResized:
            drawPanel();
            break;
    }
}

void Form::command(std::string_view name) {
    if (const ControlSpec* control = findControl(name)) {
        if (control->click) {
            (this->*control->click)();
        } else if (control->groupClick) {
            (this->*control->groupClick)(control->index);
        }
        return;
    }
    const MenuItemSpec* item = findMenuItem(name);
    if (item->radio()) {
        (this->*item->groupClick)(item->index);
        for (auto& [group, index] : radios_) {
            if (group == item->group) {
                index = item->index;
            }
        }
        forEachMenuItem([this, item](const MenuItemSpec& other) {
            if (other.radio() && other.group == item->group) {
                skin_.showMenuCheck(other.name, other.index == item->index);
            }
        });
    } else if (item->checkable()) {
        // A handler may show its mark itself, before it goes on (the microphone's, before the
        // panel's description names the device).
        checkShown_ = false;
        const bool on = (this->*item->toggle)(!checked(item->toggle));
        if (!checkShown_) {
            showCheck(item->toggle, on);
        }
    } else if (item->click) {
        (this->*item->click)();
    }
}

bool Form::checked(ToggleHandler toggle) const {
    for (const auto& [handler, on] : checks_) {
        if (handler == toggle) {
            return on;
        }
    }
    return false;
}

void Form::showCheck(ToggleHandler toggle, bool on) {
    checkShown_ = true;
    for (auto& [handler, checked] : checks_) {
        if (handler == toggle) {
            checked = on;
        }
    }
    forEachMenuItem([&](const MenuItemSpec& item) {
        if (item.toggle == toggle) {
            skin_.showMenuCheck(item.name, on);
        }
    });
}

void Form::Command1_Click() {
    session_.start(skin_.noteCountText());
}

void Form::cboTonart_Click() {
    session_.keyPicked();
}

void Form::Option1_Click(int index) {
    const bool wasSet = range_ == OwnSetRange;
    range_ = index;
    session_.rangePicked(index);
    if (wasSet) {
        // Back to the four octaves of the ranges, and to the panel's description without a set.
        panel_.setKeys(StandardPanelKeys);
        drawPanel();
        describePanel();
    }
}

void Form::optVisa_Click(int index) {
    displayMode_ = index;
    drawPanel();
}

void Form::drawPanel() {
    panel_.draw(static_cast<DisplayMode>(displayMode_), nameStyle_);
}

void Form::chooseNotes() {
    chooser_.begin(range_ == OwnSetRange ? set_ : presetSet(range_, ClefChoice::Treble),
                   nameStyle_);
    auto done = step(
        [this] {
            if (chosen_) {
                practiseSet(chooser_.set());
            }
        },
        true);
    boxOpens();
    skin_.showNoteChooser(chooser_, [this, done = std::move(done)](bool ok) {
        chosen_ = ok;
        done();
    });
}

void Form::practiseSet(const NoteSet& set) {
    if (const std::optional<int> range = rangeOfSet(set)) {
        skin_.showRange(*range);
        Option1_Click(*range);
        return;
    }
    range_ = OwnSetRange;
    set_ = set;
    skin_.showRange(OwnSetRange);
    session_.setPicked();
    panel_.setKeys(session_.panelKeys());
    drawPanel();
    describePanel();
}

void Form::practice(int index) {
    practice_ = index;
    session_.practicePicked();
}

void Form::noteNames(int index) {
    nameStyle_ = static_cast<NameStyle>(index);
    drawPanel();
    describePanel();
}

void Form::Picture2_MouseDown(double x, double y, AnswerSource source) {
    const Point at = skin_.panelPoint(x, y);
    session_.answer(panel_.keyAt(at.x, at.y), source);
}

void Form::mnuInformation_Click() {
    show(ProgramTitle, InstructionText, Icon::None, {});
}

void Form::mnuOm_Click() {
    show(AboutTitle,
         aboutText(MELVANDA_VERSION_MAJOR, MELVANDA_VERSION_MINOR, MELVANDA_VERSION_PATCH,
                   ReleaseDate),
         Icon::Information, {});
}

void Form::mnuAvsluta_Click() {
    ended_ = true;
    queue_.clear();
    // What the store could not write yet gets a last chance; what is still not kept then is
    // said before the window goes.
    const std::size_t unsaved =
        recorder_ != nullptr ? recorder_->store().finishWriting(FinalWrite) : 0;
    if (unsaved == 0) {
        skin_.close();
        return;
    }
    show(ProgramTitle,
         (unsaved == 1 ? std::string("1 svar")
                       : countText(static_cast<long long>(unsaved)) + " svar") +
             " från den här gången kunde inte sparas.",
         Icon::None, [this] { skin_.close(); });
}

void Form::quit() {
    for (const MenuSpec& menu : Menus) {
        for (const MenuItemSpec& item : menu.items) {
            if (item.click == &Form::mnuAvsluta_Click) {
                handle(Event::command(item.name));
            }
        }
    }
}

void Form::tellIfAnswersNotKept() {
    if (recorder_ == nullptr || toldNotKept_) {
        return;
    }
    const ProgressStore::Keeping keeping = recorder_->store().keeping();
    if (keeping == ProgressStore::Keeping::Kept) {
        return;
    }
    toldNotKept_ = true;
    show(ProgramTitle,
         keeping == ProgressStore::Keeping::InMemory
             ? "Svaren kan inte sparas på disken just nu. De finns kvar i minnet och sparas så "
               "snart det går, senast när programmet avslutas."
             : "Svaren från den här gången sparas inte: de kan inte skrivas någonstans.",
         Icon::None, {});
}

void Form::showStatistics() {
    if (recorder_ == nullptr) {
        return;
    }
    const StatisticsChoice choice{range_, skin_.controls().keyText, false,
                                  range_ == OwnSetRange ? set_.code() : 0};
    boxOpens();
    skin_.showStatistics(recorder_->store(), choice, step({}, true));
}

void Form::exportResults() {
    if (recorder_ == nullptr) {
        return;
    }
    boxOpens();
    skin_.exportResults(recorder_->store(), [this, done = step({})](std::string failure) {
        boxOpen_ = false;
        if (!failure.empty()) {
            show("Exportera resultat", failure, Icon::None, {});
        }
        done();
    });
}

void Form::clearStatistics() {
    if (recorder_ == nullptr) {
        return;
    }
    ask("Radera statistik", "Radera all statistik? Det går inte att ångra.", [this](bool yes) {
        if (yes && recorder_ != nullptr) {
            recorder_->store().clear();
        }
    });
}

bool Form::practiseHardNotes(bool on) {
    if (recorder_ != nullptr) {
        recorder_->setHardNotes(on);
    }
    return recorder_ != nullptr && recorder_->hardNotes();
}

void Form::setRecorder(ProgressRecorder* recorder) {
    recorder_ = recorder;
    session_.setLog(recorder);
    showCheck(&Form::practiseHardNotes, practiseHardNotes(checked(&Form::practiseHardNotes)));
}

bool Form::acceptAnyOctave(bool on) {
    anyOctave_ = on;
    tellMicrophoneStack();
    return on;
}

bool Form::listenToMicrophone(bool on) {
    setListening(on);
    return listening_;
}

void Form::listenFromStart() {
    forEachMenuItem([this](const MenuItemSpec& item) {
        if (item.toggle == &Form::listenToMicrophone && !checked(item.toggle)) {
            handle(Event::command(item.name));
        }
    });
}

void Form::microphoneStopped(const std::string& box) {
    if (!listening_) {
        return;
    }
    setListening(false);
    if (!box.empty()) {
        show("Lyssna i mikrofonen", box, Icon::None, {});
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
    announced_.setListener(on ? microphone_ : nullptr);
    tellMicrophoneStack();
    showCheck(&Form::listenToMicrophone, on);
    describePanel();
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
    std::string text;
    for (const std::string& line :
         {range_ == OwnSetRange ? "Övar: " + describeSet(set_, nameStyle_) : std::string(),
          keyboardsText_,
          listening_ ? "Lyssnar i mikrofonen: " + listeningDevice_ : std::string()}) {
        if (!line.empty()) {
            text += (text.empty() ? "" : "\n") + line;
        }
    }
    skin_.describePanel(text);
}

ExerciseSettings Form::settings() const {
    ControlState controls = skin_.controls();
    return {std::move(controls.keyText), range_, controls.sound, set_, practice_};
}

void Form::showRightCount(std::string_view text) {
    skin_.showRightCount(text);
}

void Form::showWrongCount(std::string_view text) {
    skin_.showWrongCount(text);
}

void Form::showFeedback(const Feedback& feedback) {
    ++feedbackShown_;
    skin_.showFeedback(feedback);
}

void Form::showStack(std::span<const int> keys, std::span<const int> marked) {
    panel_.setMarks({marked.begin(), marked.end()});
    drawPanel();
    // Only a new stack is told: telling the same one again would drop a strike that waits for
    // its verdict, as a note heard from it changes the marks.
    if (!std::equal(keys.begin(), keys.end(), stackKeys_.begin(), stackKeys_.end())) {
        stackKeys_.assign(keys.begin(), keys.end());
        tellMicrophoneStack();
    }
}

void Form::tellMicrophoneStack() {
    if (listening_ && microphone_ != nullptr) {
        microphone_->setStack(stackKeys_, anyOctave_);
    }
}

void Form::showStackName(const Stack& stack) {
    auto [text, points] = fittedName(stackName(stack, nameStyle_));
    stackName_ = std::move(text);
    showFeedback({.caption = stackName_, .points = points});
    if (timer_ == nullptr) {
        return;
    }
    timer_->after(NameMoment, [this, shown = feedbackShown_] {
        // Unless a verdict or the result has been shown since.
        if (shown == feedbackShown_ && !ended_) {
            showFeedback({.caption = "RÄTT", .points = FeedbackPoints});
        }
    });
}

void Form::markHeard(int note) {
    // Without a timer the mark could not go again: none is shown.
    if (timer_ == nullptr) {
        return;
    }
    panel_.setHeard(note);
    drawPanel();
    timer_->after(HeardMoment, [this, moment = ++heardMoment_] {
        if (moment == heardMoment_ && !ended_) {
            panel_.setHeard(std::nullopt);
            drawPanel();
        }
    });
}

void Form::noteCountRefused() {
    skin_.noteCountRefused();
}

void Form::play(std::string_view name, Ended ended, Starting starting) {
    announced_.play(name, step(std::move(ended)), std::move(starting));
}

void Form::boxOpens() {
    boxOpen_ = true;
    std::erase_if(queue_, [](const Event& event) { return event.isAnswer(); });
}

void Form::show(std::string_view title, std::string_view text, Icon icon, Closed closed) {
    boxOpens();
    boxes_.show(title, text, icon, step(std::move(closed), true));
}

void Form::ask(std::string_view title, std::string_view text, Answered answered) {
    boxOpens();
    boxes_.ask(title, text,
               [this, done = step([this, answered = std::move(answered)] { answered(yes_); },
                                  true)](bool yes) {
                   yes_ = yes;
                   done();
               });
}

}  // namespace melvanda
