#pragma once

// The desktop's store of the pupil's answers: an SQLite file, written by a thread of its own so
// that the window never waits on the disk, with every answer also kept in memory for the
// statistics. Faults cost one line on standard error (and a message in Swedish the window may
// show) and never stop practice: a file locked by a second MELVANDA is written when it is free
// again; a damaged file is moved aside and a new one begun; a file that cannot be written (a full
// or read-only disk) leaves the answers in memory, up to a bound, until it can; a file of a newer
// MELVANDA is read and left untouched. What gathers in half a second is written in one
// transaction, and the write-ahead log is checkpointed often and kept small, so that a disk with
// little room left still takes every answer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "progress/store.h"

struct sqlite3;

namespace melvanda {

// $XDG_DATA_HOME/melvanda/progress.sqlite3, ~/.local/share/melvanda/progress.sqlite3 without it;
// empty when neither a data directory nor a home is known.
std::string defaultProgressPath();

// The version of the file's tables this program writes; PRAGMA user_version holds it.
inline constexpr int ProgressSchemaVersion = 3;

class SqliteStore : public ProgressStore {
  public:
    struct Options {
        // Changes waiting to be written at most; answers beyond are not kept.
        std::size_t maxWaiting = 100'000;
        // The SQLite file system to use, by name; null for the default (tests use a fake).
        const char* vfs = nullptr;
    };
    // Opens (or begins) the file at `path` in the background; its folder is made, mode 0700,
    // where missing. Answers appended before it is open are written once it is. An empty path
    // (no home to keep them in) keeps nothing.
    explicit SqliteStore(std::string path) : SqliteStore(std::move(path), Options{}) {}
    SqliteStore(std::string path, Options options);
    // Writes what is still queued, trying for at most about two seconds.
    ~SqliteStore() override;

    void append(const AnswerRecord& answer) override;
    void append(const ExerciseRecord& exercise) override;
    void clear() override;
    // Waits for the file's answers to be read first (in the background, at the start).
    void forEachAnswer(std::int64_t sinceMs,
                       const std::function<void(const AnswerRecord&)>& visit) const override;
    std::vector<ExerciseRecord> exercises(std::int64_t sinceMs = Beginning) const override;
    Keeping keeping() const override;
    std::size_t unsavedAnswers() const override;
    std::size_t finishWriting(std::chrono::milliseconds timeout) override;
    bool historyLoaded() const override;

    enum class State { Opening, Writing, Waiting, ReadOnly };
    State state() const;
    // What is appended but not yet written.
    std::size_t pending() const;
    // Writes what is pending now, without gathering more, and waits until nothing is or
    // `timeout` has passed; true when nothing is.
    bool flush(std::chrono::milliseconds timeout);
    // The fault messages since the last call, each also written to standard error.
    std::vector<std::string> takeMessages();
    const std::string& path() const { return path_; }

  private:
    struct Clear {};
    using Change = std::variant<AnswerRecord, ExerciseRecord, Clear>;

    void run();
    bool open();
    bool openNewer(const std::string& version);
    void readAsItStands();
    int load();
    int writeBatch();
    void writeWhatWaits();
    void makeRoom();
    void report(std::string message);
    void reportLocked(std::string message);  // with mutex_ held
    void closeDatabase();
    void waitLoaded() const;

    const std::string path_;
    const Options options_;
    sqlite3* db_ = nullptr;

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    mutable std::condition_variable idle_;
    MemoryStore memory_;
    std::deque<Change> queue_;
    std::size_t queuedAnswers_ = 0;  // the answers among queue_
    std::size_t droppedAnswers_ = 0;
    // When the oldest change of queue_ came: it is written half a second later at the latest.
    std::chrono::steady_clock::time_point queuedSince_;
    std::vector<std::string> messages_;
    State state_ = State::Opening;
    bool loaded_ = false;
    bool historyLoaded_ = false;
    bool fileLoaded_ = false;  // these three are the writer thread's only
    bool damaged_ = false;
    std::size_t batchLimit_ = 0;
    bool lastBatchFull_ = false;
    std::uint64_t clears_ = 0;
    bool stopping_ = false;
    bool writing_ = false;
    int hurry_ = 0;           // callers waiting for what is queued to be written now
    bool retryNow_ = false;   // a caller wants a write tried now, not in a second
    bool wantsRoom_ = false;  // the last write failed for want of room: the log is cut first
    std::string lastFault_;
    std::thread thread_;
};

}  // namespace melvanda
