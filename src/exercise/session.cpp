#include "exercise/session.h"

#include <limits>
#include <vector>

#include "exercise/answer.h"
#include "exercise/answer_log.h"
#include "exercise/note_count.h"
#include "services/clock.h"
#include "services/message_box.h"
#include "services/pictures.h"
#include "services/random.h"
#include "staff/staff.h"
#include "texts/about.h"

namespace melvanda {

namespace {

// The feedback label's font size while an exercise runs, and after it has ended.
constexpr double FeedbackPoints = 18;
constexpr double FinishedPoints = 12;

// What comes after a step that is the last of its answer.
void nothing() {}

void countUp(int& counter) {
    if (counter < std::numeric_limits<int>::max()) {
        ++counter;
    }
}

// A typed text longer than this many characters is shown shortened: a box as wide as the screen
// with a line that runs off its edge helps nobody, and the start says which text it was.
constexpr std::size_t ShownCharacters = 24;

// The code point that starts at `text[at]` (malformed UTF-8 gives its first byte).
char32_t codePointAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) {
        return lead;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return c;
}

// Code points that belong to the character before them: combining marks, variation selectors,
// skin tones, tags, and what a zero-width joiner joins. Cutting before one would change the
// character that is shown.
bool extendsPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// The first ShownCharacters - 1 characters and an ellipsis, for a text longer than
// ShownCharacters; the text itself otherwise. The cut falls between two characters, never
// inside one, nor between a character and its marks.
std::string shortened(std::string_view text) {
    std::vector<std::size_t> starts;  // byte offsets of the code points
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    if (starts.size() <= ShownCharacters) {
        return std::string(text);
    }
    std::size_t cut = ShownCharacters - 1;
    while (cut > 1 && (extendsPrevious(codePointAt(text, starts[cut])) ||
                       codePointAt(text, starts[cut - 1]) == 0x200D)) {
        --cut;
    }
    return std::string(text.substr(0, starts[cut])) + "…";
}

}  // namespace

std::string refusedNoteCountText(std::string_view typed) {
    return "Antalet noter \"" + shortened(typed) +
           "\" går inte att använda. Skriv ett tal mellan -32768 och 32767.";
}

ExerciseSession::ExerciseSession(Surface& window, Staff& staff, ExercisePorts ports,
                                 ExerciseView& view, std::function<std::string()> decimalSeparator)
    : window_(window),
      staff_(staff),
      ports_(ports),
      view_(view),
      decimalSeparator_(std::move(decimalSeparator)),
      names_(makeKeySoundNames()) {}

void ExerciseSession::start(std::string_view noteCountText) {
    // Refused before anything changes, so that a running exercise and what the user typed are
    // kept.
    const std::optional<std::int16_t> count = noteCountFromText(noteCountText);
    if (!count) {
        ports_.messages.show(ProgramTitle, refusedNoteCountText(noteCountText),
                             MessageBoxService::Icon::None, [this] { view_.noteCountRefused(); });
        return;
    }
    if (const std::optional<std::string> none = noStacksText()) {
        ports_.messages.show(ProgramTitle, *none, MessageBoxService::Icon::None, [] {});
        return;
    }
    ports_.random.reseed();
    state_.CorrectCount = 0;
    state_.WrongCount = 0;
    view_.showRightCount("0");
    view_.showWrongCount("0");
    view_.showFeedback({colour::white, colour::white, "", FeedbackPoints});
    state_.ExerciseRunning = 1;
    drawNextNote();
    // The first note is on the staff before the clock starts.
    state_.NoteCount = *count;
    state_.StartTime = static_cast<float>(ports_.clock.secondsSinceMidnight());
}

void ExerciseSession::stop() {
    state_.Note.NoteAccidental = 0;
    state_.ExerciseRunning = 0;
    state_.CorrectCount = 0;
    state_.WrongCount = 0;
    clearStack();
    view_.showRightCount("");
    view_.showWrongCount("");
    // The label keeps its caption and size: the last verdict stays readable.
    view_.showFeedback({.lamp = colour::white, .background = colour::white});
}

void ExerciseSession::keyPicked() {
    stop();
    drawStaff(view_.settings());
}

namespace {

// Whether a set reaches beyond two ledger lines, where its staff is drawn smaller.
bool farLedgers(const NoteSet& set) {
    bool far = false;
    set.forEach([&far](StaffSpot spot) { far = far || spot.position < -3 || spot.position > 13; });
    return far;
}

}  // namespace

void ExerciseSession::drawStaff(const ExerciseSettings& settings) {
    if (settings.range == OwnSetRange) {
        staff_.drawSystem(settings.set.clef, settings.keyText, &ports_.pictures,
                          farLedgers(settings.set));
    } else {
        staff_.Rita_Notrader_Förtecken(settings.keyText, clefOfRange(settings.range));
    }
}

void ExerciseSession::setPicked() {
    stop();
    window_.Cls();
    const NoteSet set = view_.settings().set;
    // A single staff's clef stands where the ranges' does; a smaller staff places its own.
    window_.setPicture(usesBackgroundClef(set.clef, farLedgers(set))
                           ? ports_.pictures.load(clefPictureName(clefOfStaff(set.clef, 0)))
                           : nullptr);
    drawStaff(view_.settings());
    // The set's highest and lowest note, one above the other.
    std::optional<StaffSpot> highest;
    StaffSpot lowest;
    set.forEach([&](StaffSpot spot) {
        if (!highest) {
            highest = spot;
        }
        lowest = spot;
    });
    if (highest) {
        staff_.drawNote(highest->staff, highest->position, 0, false);
        if (lowest != *highest) {
            staff_.drawNote(lowest.staff, lowest.position, 0, false);
        }
    }
}

PanelKeys ExerciseSession::panelKeys() const {
    const ExerciseSettings settings = view_.settings();
    return settings.range == OwnSetRange ? panelKeysOf(settings.set) : StandardPanelKeys;
}

ClickedKey ExerciseSession::expectedAnswerKey() const {
    const ExerciseSettings settings = view_.settings();
    if (settings.range == OwnSetRange) {
        return keyOfPitch(state_.SetNote.pitch.midi());
    }
    return expectedKey(state_.Note, clefOfRange(settings.range));
}

void ExerciseSession::rangePicked(int index) {
    stop();
    window_.Cls();
    const bool treble = clefOfRange(view_.settings().range) == Clef::Treble;
    window_.setPicture(ports_.pictures.load(treble ? "G-Klav.gif" : "F-Klav.gif"));
    staff_.Rita_Notrader_Förtecken(view_.settings().keyText, clefOfRange(view_.settings().range));
    state_.RangeSize =
        static_cast<std::int16_t>(isSmallRange(index) ? SmallRangeSize : LargeRangeSize);
    // The range's two end notes, one above the other.
    const bool small = isSmallRange(view_.settings().range);
    const int accidental = state_.Note.NoteAccidental;
    staff_.RitaEnNot(small ? 1 : -3, accidental, state_.RangeSize);
    staff_.RitaEnNot(small ? 9 : 13, accidental, state_.RangeSize);
}

void ExerciseSession::drawNextNote() {
    const ExerciseSettings settings = view_.settings();
    if (settings.practice != SingleNotes) {
        drawNextStack();
        return;
    }
    AnswerLog* log = ports_.log;
    if (settings.range == OwnSetRange) {
        const NoteWeights* weights =
            log ? log->weightsFor(settings.set, settings.keyText) : nullptr;
        const StaffSpot previous{state_.SetNote.staff, state_.SetNote.drawnPosition};
        const NoteChoice choice =
            chooseFromSet(ports_.random, previous, settings.set, settings.keyText, weights);
        state_.SetNote = choice;
        state_.Note = choice.answer;
        drawStaff(settings);
        staff_.drawNote(choice.staff, choice.drawnPosition, choice.drawnAccidental,
                        choice.naturalSign);
        if (log) {
            log->noteShown(choice);
        }
        return;
    }
    const NoteWeights* weights = log ? log->weightsFor(settings.range, settings.keyText) : nullptr;
    const NoteChoice choice = Rita_Not(staff_, ports_.random, state_.Note, settings.keyText,
                                       state_.RangeSize, clefOfRange(settings.range), weights);
    if (log) {
        log->noteShown(choice);
    }
}

void ExerciseSession::playSound(const ClickedKey& clicked, Then then) {
    // The keys a set adds beyond the four octaves have no sound of their own.
    const bool beyond = clicked.whiteKey < 1 || clicked.whiteKey > WhiteKeys ||
                        (clicked.blackKey != ClickedKey::noBlackKey &&
                         (clicked.blackKey < 1 || clicked.blackKey > WhiteKeys));
    const int entry = beyond && view_.settings().range == OwnSetRange ? -1 : soundEntryOf(clicked);
    if (!view_.settings().sound || entry < 0 || entry >= SoundNameEntries) {
        then();
        return;
    }
    ports_.sound.play(names_[static_cast<std::size_t>(entry)], std::move(then));
}

void ExerciseSession::answerPlayed(int midiNote, AnswerSource source, bool anyOctave) {
    if (stackAnswer_ && state_.ExerciseRunning != 0) {
        const StackVerdict verdict =
            source == AnswerSource::Midi
                ? stackAnswer_->keyDown(midiNote)
                : stackAnswer_->heard(midiNote, ports_.clock.secondsSinceMidnight(), ++heardCount_,
                                      anyOctave);
        judgeStack(verdict, midiNote, nullptr, source);
        return;
    }
    const ExerciseSettings settings = view_.settings();
    if (settings.range == OwnSetRange) {
        const PanelKeys keys = panelKeysOf(settings.set);
        const auto onPanel = [&keys](const ClickedKey& key) {
            const bool black = key.blackKey != ClickedKey::noBlackKey;
            const int white = (black ? key.blackKey : key.whiteKey) - 1;
            return white >= keys.first && white <= keys.last;
        };
        const int asked = state_.SetNote.pitch.midi();
        const bool running = state_.ExerciseRunning != 0;
        const ClickedKey key = keyOfPitch(
            running && anyOctave && ((midiNote - asked) % 12 + 12) % 12 == 0 ? asked : midiNote);
        if (onPanel(key)) {
            answer(key, source);
        } else if (running) {
            // A note the panel has no key for: the margin right of its last key, wrong and mute.
            answer({keys.last + 2, ClickedKey::noBlackKey}, source);
        }
        return;
    }
    if (state_.ExerciseRunning == 0) {
        if (isPanelMidiKey(midiNote)) {
            answer(keyOfMidiNote(midiNote), source);
        }
        return;
    }
    const Clef clef = clefOfRange(view_.settings().range);
    answer(keyOfPlayedNote(midiNote, state_.Note, clef, anyOctave), source);
}

void ExerciseSession::answer(const ClickedKey& clicked, AnswerSource source) {
    if (state_.ExerciseRunning == 0) {
        playSound(clicked, nothing);
        return;
    }
    if (stackAnswer_) {
        const int key = midiOfKey(clicked);
        judgeStack(stackAnswer_->press(key), key, &clicked, source);
        return;
    }
    const ExerciseSettings settings = view_.settings();
    // A set of one's own is judged by the pitch: its keys reach beyond the four octaves, where
    // the ranges' arithmetic of positions does not.
    const bool right = settings.range == OwnSetRange
                           ? panelKeysOf(settings.set).first < clicked.whiteKey &&
                                 clicked.whiteKey <= panelKeysOf(settings.set).last + 1 &&
                                 midiOfKey(clicked) == state_.SetNote.pitch.midi()
                           : isRightAnswer(clicked, state_.Note, clefOfRange(settings.range));
    if (ports_.log) {
        ports_.log->answered(settings.range, settings.keyText, clicked, right, source,
                             settings.range == OwnSetRange ? settings.set.code() : 0);
    }
    if (!right) {
        // The wrong key is heard before the verdict shows; the note stays.
        playSound(clicked, [this] {
            countUp(state_.WrongCount);
            view_.showFeedback({colour::lightRed, colour::lightRed, "FEL", {}});
            view_.showWrongCount(std::to_string(state_.WrongCount));
        });
        return;
    }
    view_.showFeedback({colour::lightGreen, colour::lightGreen, "RÄTT", {}});
    countUp(state_.CorrectCount);
    view_.showRightCount(std::to_string(state_.CorrectCount));
    if (state_.CorrectCount == state_.NoteCount) {
        finish();
        return;
    }
    // The right key is heard once the next note is on the staff.
    drawNextNote();
    playSound(clicked, nothing);
}

void ExerciseSession::finish() {
    state_.ExerciseRunning = 0;
    const std::string counted = stack_ ? stackCountLine(stack_->stack.kind, state_.NoteCount) : "";
    clearStack();
    view_.showFeedback({.background = colour::white, .points = FinishedPoints});
    view_.showFeedback({.caption = "Övningen klar"});
    const double seconds =
        elapsedSeconds(state_.StartTime, static_cast<float>(ports_.clock.secondsSinceMidnight()));
    if (ports_.log) {
        ports_.log->finished(state_.NoteCount, state_.WrongCount, seconds);
    }
    ports_.messages.show(
        "Resultat:", counted + resultText(state_.WrongCount, seconds, decimalSeparator_()),
        MessageBoxService::Icon::None, nothing);
}

}  // namespace melvanda
