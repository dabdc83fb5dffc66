#pragma once

// Where the answers are kept: one interface for every front end (the desktop's database file,
// the browser's storage) and a store in memory behind it for the tests and the browser's cache.

#include <chrono>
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

    // Whether this run's answers reach lasting storage now: kept; waiting in memory to be
    // written (a full disk, a file locked or not to be opened); or not kept at all (a newer
    // program's file, no place to keep them, too many waiting). A window polls it, to tell the
    // pupil once when they are not being kept.
    enum class Keeping { Kept, InMemory, NotKept };
    virtual Keeping keeping() const { return Keeping::Kept; }
    // This run's answers that are not in lasting storage: waiting, or given up for good.
    virtual std::size_t unsavedAnswers() const { return 0; }
    // Tries to write what waits, for at most `timeout`, and returns what is still unsaved; at
    // quit, before the pupil is told how many answers could not be kept.
    virtual std::size_t finishWriting(std::chrono::milliseconds /*timeout*/) {
        return unsavedAnswers();
    }
    // False while the answers of earlier runs could not be read: what it holds is this run's.
    virtual bool historyLoaded() const { return true; }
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
