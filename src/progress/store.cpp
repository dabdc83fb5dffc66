/*
 * Keeps answers in a deque in time order and exercises in a vector in arrival order. MemoryStore
 * appends, replaces or clears both, and reads answers from a given time onward by binary search,
 * which holds only because append and assign keep that order. The base answers() copies through
 * forEachAnswer, so every store gets it.
 */
#include "progress/store.h"

#include <algorithm>
#include <utility>

namespace melvanda {

std::vector<AnswerRecord> ProgressStore::answers(std::int64_t sinceMs) const {
    std::vector<AnswerRecord> copies;
    forEachAnswer(sinceMs, [&](const AnswerRecord& answer) { copies.push_back(answer); });
    return copies;
}

void MemoryStore::append(const AnswerRecord& answer) {
    // The usual case is an answer no earlier than the last kept. It goes at the end, and an equal
    // time counts as in order.
    if (answers_.empty() || answers_.back().whenMs <= answer.whenMs) {
        answers_.push_back(answer);
        return;
    }
    // upper_bound puts an answer from a clock set back after every kept answer of the same time,
    // so equal times keep their arrival order.
    const auto place = std::upper_bound(
        answers_.begin(), answers_.end(), answer.whenMs,
        [](std::int64_t when, const AnswerRecord& kept) { return when < kept.whenMs; });
    answers_.insert(place, answer);
}

void MemoryStore::append(const ExerciseRecord& exercise) {
    exercises_.push_back(exercise);
}

void MemoryStore::assign(std::deque<AnswerRecord> answers, std::vector<ExerciseRecord> exercises) {
    const auto earlier = [](const AnswerRecord& a, const AnswerRecord& b) {
        return a.whenMs < b.whenMs;
    };
    // stable_sort keeps answers of equal time in the order given, and answers already in order are
    // left as they are.
    if (!std::is_sorted(answers.begin(), answers.end(), earlier)) {
        std::stable_sort(answers.begin(), answers.end(), earlier);
    }
    answers_ = std::move(answers);
    exercises_ = std::move(exercises);
}

void MemoryStore::clear() {
    answers_.clear();
    exercises_.clear();
}

void MemoryStore::forEachAnswer(std::int64_t sinceMs,
                                const std::function<void(const AnswerRecord&)>& visit) const {
    // lower_bound finds the first answer at or after sinceMs, so Beginning visits them all.
    auto first = std::lower_bound(
        answers_.begin(), answers_.end(), sinceMs,
        [](const AnswerRecord& kept, std::int64_t when) { return kept.whenMs < when; });
    for (; first != answers_.end(); ++first) {
        visit(*first);
    }
}

std::vector<ExerciseRecord> MemoryStore::exercises(std::int64_t sinceMs) const {
    std::vector<ExerciseRecord> found;
    // Exercises are not kept in time order, so each one is tested.
    for (const ExerciseRecord& exercise : exercises_) {
        if (exercise.whenMs >= sinceMs) {
            found.push_back(exercise);
        }
    }
    return found;
}

}  // namespace melvanda
