// The exercise of intervals, triads and seventh chords: a stack of notes asked from the range or
// set and key in force, engraved on the staff, and judged by the rule of answering a stack on
// every input; the counts, the verdicts and the result are the single notes' own.

#include <algorithm>
#include <array>
#include <limits>

#include "exercise/answer_log.h"
#include "exercise/session.h"
#include "services/clock.h"
#include "services/message_box.h"
#include "services/random.h"
#include "staff/staff.h"

namespace melvanda {

namespace {

constexpr double FeedbackPoints = 18;

void countUp(int& counter) {
    if (counter < std::numeric_limits<int>::max()) {
        ++counter;
    }
}

// The family's name in the plural, as the menu names it, lower case.
std::string_view pluralOf(StackFamily family) {
    switch (family) {
        case StackFamily::Interval:
            return "intervall";
        case StackFamily::Triad:
            return "treklanger";
        case StackFamily::Seventh:
            break;
    }
    return "fyrklanger";
}

// The staff a note of a set stands on: the one of the set that has its place, the upper where
// both have (middle C on the grand staff is read from the treble staff's ledger line).
int staffOfNote(const NoteSet& set, const Pitch& note) {
    for (int staff = 0; staff < staffCount(set.clef); ++staff) {
        const Clef clef = clefOfStaff(set.clef, staff);
        if (set.has({staff, positionOfDiatonic(note.diatonic, clef)})) {
            return staff;
        }
    }
    return 0;
}

}  // namespace

std::string stackCountLine(StackKind kind, int count) {
    return "Antal " + std::string(pluralOf(familyOf(kind))) + " = " + std::to_string(count) + "\n";
}

StackSettings ExerciseSession::stackSettings(const ExerciseSettings& settings) const {
    StackSettings stacks;
    stacks.family = familyOfPractice(settings.practice);
    stacks.keyText = settings.keyText;
    PanelKeys keys = StandardPanelKeys;
    if (settings.range == OwnSetRange) {
        settings.set.forEach([&](StaffSpot spot) {
            stacks.range.push_back(pitchOf(settings.set.clef, spot).diatonic);
        });
        keys = panelKeysOf(settings.set);
    } else {
        const Clef clef = clefOfRange(settings.range);
        const int size = isSmallRange(settings.range) ? SmallRangeSize : LargeRangeSize;
        for (int position = lowestPosition(size); position <= highestPosition(size); ++position) {
            stacks.range.push_back(diatonicOfPosition(position, clef));
        }
    }
    // The panel's keys: its white keys and the black key right of its last, which a sharp on
    // the top of the large treble range needs.
    stacks.lowestKey = naturalMidi(keys.first);
    stacks.highestKey = naturalMidi(keys.last) + (hasBlackKeyRightOf(keys.last) ? 1 : 0);
    return stacks;
}

std::optional<std::string> ExerciseSession::noStacksText() const {
    const ExerciseSettings settings = view_.settings();
    if (settings.practice == SingleNotes) {
        return std::nullopt;
    }
    const StackSettings stacks = stackSettings(settings);
    if (!allowedStacks(stacks).empty()) {
        return std::nullopt;
    }
    const std::string_view what = pluralOf(stacks.family);
    return std::string(settings.range == OwnSetRange ? "Tonerna du har valt" : "Omfånget") +
           " rymmer inga " + std::string(what) +
           " i den här tonarten. Välj fler toner, en annan tonart eller en annan övning.";
}

void ExerciseSession::drawNextStack() {
    const ExerciseSettings settings = view_.settings();
    const StackSettings stacks = stackSettings(settings);
    const StackWeights* weights =
        ports_.log ? ports_.log->stackWeightsFor(settings.range, settings.set, settings.keyText)
                   : nullptr;
    std::optional<StackChoice> choice = chooseStack(ports_.random, stacks, previousStack_, weights);
    if (!choice) {
        // The range holds one stack only: it comes again, as a set of one note does.
        choice = chooseStack(ports_.random, stacks, {}, weights);
    }
    if (!choice) {
        // The key was changed by typing since the start: the staff stays empty until a stack
        // fits again, and nothing can be right meanwhile.
        stack_.reset();
        stackAnswer_.emplace(std::vector<int>{});
        drawStaff(settings);
        showStackMarks();
        return;
    }
    previousStack_ = choice->notes;
    stackAnswer_.emplace(choice->keys);
    drawStack(settings, *choice);
    stack_ = std::move(choice);
    if (ports_.log) {
        const Clef clef =
            settings.range == OwnSetRange
                ? clefOfStaff(settings.set.clef, staffOfNote(settings.set, stack_->notes.front()))
                : clefOfRange(settings.range);
        ports_.log->stackShown(*stack_, clef);
    }
    showStackMarks();
}

void ExerciseSession::drawStack(const ExerciseSettings& settings, const StackChoice& choice) {
    drawStaff(settings);
    const StaffGeometry& g = staff_.geometry();
    const double x = g.noteX + staff_.KeySignatureCount * staff_.KeySignatureSpacing * g.scale();
    const ClefChoice system = settings.range == OwnSetRange
                                  ? settings.set.clef
                                  : static_cast<ClefChoice>(clefOfRange(settings.range));
    for (int staff = 0; staff < staffCount(system); ++staff) {
        std::vector<StackHead> heads;
        for (std::size_t i = 0; i < choice.notes.size(); ++i) {
            const Pitch& note = choice.notes[i];
            if (settings.range == OwnSetRange && staffOfNote(settings.set, note) != staff) {
                continue;
            }
            heads.push_back(
                {positionOfDiatonic(note.diatonic, clefOfStaff(system, staff)), choice.signs[i]});
        }
        if (!heads.empty()) {
            melvanda::drawStack(window_, g, staff, x, heads, layoutStack(heads));
        }
    }
}

void ExerciseSession::showStackMarks() {
    std::vector<int> marked;
    const std::vector<int> none;
    const std::vector<int>& keys = stackAnswer_ ? stackAnswer_->keys() : none;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (stackAnswer_->marked()[i]) {
            marked.push_back(keys[i]);
        }
    }
    view_.showStack(keys, marked);
}

void ExerciseSession::clearStack() {
    if (!stackAnswer_ && !stack_) {
        return;
    }
    stack_.reset();
    stackAnswer_.reset();
    previousStack_.clear();
    view_.showStack({}, {});
}

void ExerciseSession::practicePicked() {
    stop();
    drawStaff(view_.settings());
}

void ExerciseSession::answerReleased(int midiNote) {
    if (stackAnswer_ && state_.ExerciseRunning != 0) {
        stackAnswer_->keyUp(midiNote);
        showStackMarks();
    }
}

void ExerciseSession::answerStruck(const ChordVerdict& verdict) {
    if (!stackAnswer_ || state_.ExerciseRunning == 0) {
        return;
    }
    const StackVerdict result =
        stackAnswer_->struck(verdict, ports_.clock.secondsSinceMidnight(), ++heardCount_);
    judgeStack(result, verdict.extraNote, nullptr, AnswerSource::Microphone);
}

void ExerciseSession::judgeStack(StackVerdict verdict, int key, const ClickedKey* clicked,
                                 AnswerSource source) {
    const ExerciseSettings settings = view_.settings();
    if (verdict == StackVerdict::Pending) {
        showStackMarks();
        if (clicked) {
            playSound(*clicked, [] {});
        }
        return;
    }
    const bool right = verdict == StackVerdict::Right && stack_;
    if (ports_.log && stack_) {
        ports_.log->stackAnswered(settings.range, settings.keyText, right ? -1 : key, right, source,
                                  settings.range == OwnSetRange ? settings.set.code() : 0);
    }
    if (!right) {
        // The marks clear and the stack stays; a key of the panel is heard before the verdict.
        showStackMarks();
        const auto wrong = [this] {
            countUp(state_.WrongCount);
            view_.showFeedback({colour::lightRed, colour::lightRed, "FEL", FeedbackPoints});
            view_.showWrongCount(std::to_string(state_.WrongCount));
        };
        if (clicked) {
            playSound(*clicked, wrong);
        } else {
            wrong();
        }
        return;
    }
    view_.showFeedback({colour::lightGreen, colour::lightGreen, "RÄTT", FeedbackPoints});
    countUp(state_.CorrectCount);
    view_.showRightCount(std::to_string(state_.CorrectCount));
    view_.showStackName(stack_->stack);
    if (state_.CorrectCount == state_.NoteCount) {
        finish();
        return;
    }
    drawNextStack();
    if (clicked) {
        playSound(*clicked, [] {});
    }
}

}  // namespace melvanda
