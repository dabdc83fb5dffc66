#pragma once

// Where the answers are kept: one interface for every front end (the desktop's database file,
// the browser's storage) and a store in memory behind it for the tests and the browser's cache.

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "progress/records.h"

namespace melvanda {

inline constexpr std::int64_t Beginning = std::numeric_limits<std::int64_t>::min();

class ProgressStore {
  public:
    virtual ~ProgressStore() = default;

    // Both return at once: a store that writes to disk does it elsewhere.
    virtual void append(const AnswerRecord& answer) = 0;
    virtual void append(const ExerciseRecord& exercise) = 0;
    // Everything kept is forgotten, in memory and on disk.
    virtual void clear() = 0;

    // Every answer kept at or after `sinceMs`, oldest first, without copying them.
    virtual void forEachAnswer(std::int64_t sinceMs,
                               const std::function<void(const AnswerRecord&)>& visit) const = 0;
    virtual std::vector<ExerciseRecord> exercises(std::int64_t sinceMs = Beginning) const = 0;

    // Copies of the answers at or after `sinceMs`, oldest first.
    std::vector<AnswerRecord> answers(std::int64_t sinceMs = Beginning) const;
};

class MemoryStore : public ProgressStore {
  public:
    void append(const AnswerRecord& answer) override;
    void append(const ExerciseRecord& exercise) override;
    void clear() override;
    void forEachAnswer(std::int64_t sinceMs,
                       const std::function<void(const AnswerRecord&)>& visit) const override;
    std::vector<ExerciseRecord> exercises(std::int64_t sinceMs = Beginning) const override;

    // Takes over answers and exercises kept elsewhere, the answers put in time order.
    void assign(std::deque<AnswerRecord> answers, std::vector<ExerciseRecord> exercises);

    std::size_t answerCount() const { return answers_.size(); }

  private:
    // Kept in time order; an answer from a clock set back is put in its place. A deque, so that
    // an append never moves the million answers before it.
    std::deque<AnswerRecord> answers_;
    std::vector<ExerciseRecord> exercises_;
};

}  // namespace melvanda
