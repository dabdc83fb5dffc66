/*
 * Turns exercise events into stored records. noteShown or stackShown starts a stopwatch on the
 * steady clock. answered or stackAnswered then appends a record stamped with UTC time and the
 * elapsed milliseconds. finished appends the exercise summary and closes the current question.
 * While hardNotes_ is set, the weight methods recompute weights from the store and return a
 * pointer to a member, whose contents the next such call replaces. Both clocks are passed in as
 * functions.
 */
#include "progress/recorder.h"

#include <chrono>
#include <cmath>

#include "exercise/session.h"
#include "progress/records.h"
#include "progress/store.h"
#include "progress/weights.h"

namespace melvanda {

// A monotonic millisecond count, meaningful only as a difference between two readings.
std::int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ProgressRecorder::MsClock ProgressRecorder::nowUtcMsClock() {
    return [] { return nowUtcMs(); };
}

ProgressRecorder::ProgressRecorder(ProgressStore& store, MsClock utcMs, MsClock steadyMs)
    : store_(store), utcMs_(std::move(utcMs)), steadyMs_(std::move(steadyMs)) {}

const NoteWeights* ProgressRecorder::weightsFor(int range, std::string_view keyText) {
    if (!hardNotes_) {
        return nullptr;
    }
    // The range decides both the clef and which of the two note counts the weights cover.
    weights_ = noteWeights(store_, utcMs_(), clefOfRange(range),
                           isSmallRange(range) ? SmallRangeSize : LargeRangeSize, keyText);
    return &weights_;
}

const NoteWeights* ProgressRecorder::weightsFor(const NoteSet& set, std::string_view keyText) {
    if (!hardNotes_) {
        return nullptr;
    }
    weights_ = noteWeights(store_, utcMs_(), set, keyText);
    return &weights_;
}

void ProgressRecorder::noteShown(const NoteChoice& choice) {
    choice_ = choice;
    shown_ = true;
    shownAt_ = steadyMs_();
}

void ProgressRecorder::answered(int range, std::string_view keyText, const ClickedKey& clicked,
                                bool right, AnswerSource source, std::uint64_t set) {
    if (!shown_) {
        return;  // an answer outside an exercise only sounds
    }
    // Clamped at zero in case the steady clock reads earlier than shownAt_. Capped at INT32_MAX
    // below so the 32-bit field cannot wrap.
    const std::int64_t took = std::max<std::int64_t>(0, steadyMs_() - shownAt_);
    store_.append(makeAnswerRecord(
        utcMs_(), range, keyText, choice_, clicked, right,
        static_cast<std::int32_t>(std::min<std::int64_t>(took, INT32_MAX)), source, set));
}

void ProgressRecorder::finished(int notes, int wrong, double seconds) {
    store_.append(ExerciseRecord{utcMs_(), notes, wrong,
                                 static_cast<std::int32_t>(std::lround(seconds * 1000))});
    // After this, answered is ignored until the next noteShown, and stackAnswered until the next
    // stackShown.
    shown_ = false;
    stack_.reset();
}

const StackWeights* ProgressRecorder::stackWeightsFor(int range, const NoteSet& set,
                                                      std::string_view keyText) {
    if (!hardNotes_) {
        return nullptr;
    }
    stackWeights_ = stackWeights(store_, utcMs_(), range, set, keyText);
    return &stackWeights_;
}

void ProgressRecorder::stackShown(const StackChoice& choice, Clef clef) {
    stack_ = choice;
    stackClef_ = clef;
    shown_ = true;
    shownAt_ = steadyMs_();
}

void ProgressRecorder::stackAnswered(int range, std::string_view keyText, int key, bool right,
                                     AnswerSource source, std::uint64_t set) {
    if (!stack_) {
        return;
    }
    const std::int64_t took = std::max<std::int64_t>(0, steadyMs_() - shownAt_);
    store_.append(makeStackRecord(
        utcMs_(), range, keyText, *stack_, stackClef_, key, right,
        static_cast<std::int32_t>(std::min<std::int64_t>(took, INT32_MAX)), source, set));
}

}  // namespace melvanda
