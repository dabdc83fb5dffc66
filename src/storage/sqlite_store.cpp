#include "storage/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "texts/errors.h"

namespace melvanda {

namespace {

constexpr auto RetryDelay = std::chrono::milliseconds(1000);
// Answers that come within this time of the first waiting one are written in one transaction:
// a transaction costs the log at least a page of 4 KB, however little it holds.
constexpr auto GatherDelay = std::chrono::milliseconds(500);
constexpr int BusyTimeoutMs = 2000;
constexpr std::size_t BatchSize = 2000;
// The write-ahead log is copied into the file after every write (SQLite's default lets it grow to
// 4 MB first), so that the file grows with the answers while there is room: a log that had
// gathered new pages could not be copied into a file that finds no room for them once the disk
// has filled meanwhile, and would never shrink. When it begins again it is cut back to this many
// bytes.
constexpr int CheckpointPages = 1;
constexpr int LogBytesKept = 32 * 1024;

// Each step takes the tables from one version to the next; step i leaves version i + 1.
constexpr const char* Migrations[] = {
    "CREATE TABLE answer("
    " at_ms INTEGER NOT NULL, time_ms INTEGER NOT NULL, clef_range INTEGER NOT NULL,"
    " key_entry INTEGER NOT NULL, key_text TEXT, position INTEGER NOT NULL,"
    " alteration INTEGER NOT NULL, sign INTEGER NOT NULL, midi INTEGER NOT NULL,"
    " answered INTEGER NOT NULL, is_right INTEGER NOT NULL, source INTEGER NOT NULL);"
    "CREATE TABLE exercise("
    " at_ms INTEGER NOT NULL, notes INTEGER NOT NULL, wrong INTEGER NOT NULL,"
    " time_ms INTEGER NOT NULL);",
    // A set of one's own: the clef of the staff the note stood on, and the set's code (0 for the
    // clef-and-range buttons, as every answer of before was given on).
    "ALTER TABLE answer ADD COLUMN clef INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE answer ADD COLUMN note_set INTEGER NOT NULL DEFAULT 0;",
    // A stack of notes read at once: its kind (-1 for a single note, as every answer of before
    // was), its root and the root's alteration, and its inversion.
    "ALTER TABLE answer ADD COLUMN stack_kind INTEGER NOT NULL DEFAULT -1;"
    "ALTER TABLE answer ADD COLUMN stack_root INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE answer ADD COLUMN stack_alteration INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE answer ADD COLUMN stack_inversion INTEGER NOT NULL DEFAULT 0;",
};
static_assert(std::size(Migrations) == ProgressSchemaVersion);

// Makes every missing folder of `path`'s parent, mode 0700.
void makeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

std::string stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The first column of the first row of `sql`, or the error.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

bool isBusy(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// A write that may succeed once the log has been cut back: a full disk, or an error of the file
// system, which a full disk also causes where SQLite grows its index file.
bool wantsRoom(int rc) {
    rc &= 0xff;
    return rc == SQLITE_FULL || rc == SQLITE_IOERR;
}

// Why SQLite failed, as the pupil is told.
std::string reasonOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return "disken är full";
        case SQLITE_READONLY:
            return "filen får inte skrivas";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "åtkomst nekad";
        case SQLITE_CANTOPEN:
            return "filen eller dess mapp går inte att öppna";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "filen är låst";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "filen är skadad";
        case SQLITE_NOMEM:
            return "minnet räcker inte";
        case SQLITE_IOERR:
            return "fel vid läsning eller skrivning";
        default:
            return "fel " + std::to_string(rc) + " i SQLite";
    }
}

// The file named as an SQLite URI, for the options that only a URI can give.
std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

}  // namespace

std::string defaultProgressPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && data[0] == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    return base + "/melvanda/progress.sqlite3";
}

SqliteStore::SqliteStore(std::string path, Options options)
    : path_(std::move(path)), options_(options), batchLimit_(BatchSize) {
    thread_ = std::thread([this] { run(); });
}

SqliteStore::~SqliteStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SqliteStore::append(const AnswerRecord& answer) {
    {
        std::lock_guard lock(mutex_);
        memory_.append(answer);
        if (state_ == State::ReadOnly) {
            ++droppedAnswers_;
            return;
        }
        if (queue_.size() >= options_.maxWaiting) {
            if (droppedAnswers_++ == 0) {
                reportLocked(std::to_string(queue_.size()) +
                             " svar väntar redan på att skrivas i filen med dina svar, " + path_ +
                             ". Fler ryms inte i minnet: nya svar sparas inte förrän filen kan "
                             "skrivas igen.");
            }
            return;
        }
        if (queue_.empty()) {
            queuedSince_ = std::chrono::steady_clock::now();
        }
        queue_.emplace_back(answer);
        ++queuedAnswers_;
    }
    wake_.notify_one();
}

void SqliteStore::append(const ExerciseRecord& exercise) {
    {
        std::lock_guard lock(mutex_);
        memory_.append(exercise);
        if (state_ == State::ReadOnly || queue_.size() >= options_.maxWaiting) {
            return;
        }
        if (queue_.empty()) {
            queuedSince_ = std::chrono::steady_clock::now();
        }
        queue_.emplace_back(exercise);
    }
    wake_.notify_one();
}

void SqliteStore::clear() {
    {
        std::lock_guard lock(mutex_);
        memory_.clear();
        if (state_ == State::ReadOnly) {
            return;
        }
        // What was not written yet goes with the rest, and so does what was not kept.
        queue_.clear();
        queuedAnswers_ = 0;
        droppedAnswers_ = 0;
        queuedSince_ = std::chrono::steady_clock::now();
        queue_.emplace_back(Clear{});
        ++clears_;
    }
    wake_.notify_one();
}

void SqliteStore::waitLoaded() const {
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, std::chrono::seconds(10), [this] { return loaded_; });
}

void SqliteStore::forEachAnswer(std::int64_t sinceMs,
                                const std::function<void(const AnswerRecord&)>& visit) const {
    waitLoaded();
    std::lock_guard lock(mutex_);
    memory_.forEachAnswer(sinceMs, visit);
}

std::vector<ExerciseRecord> SqliteStore::exercises(std::int64_t sinceMs) const {
    waitLoaded();
    std::lock_guard lock(mutex_);
    return memory_.exercises(sinceMs);
}

SqliteStore::State SqliteStore::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::size_t SqliteStore::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

ProgressStore::Keeping SqliteStore::keeping() const {
    std::lock_guard lock(mutex_);
    if (state_ == State::ReadOnly || queue_.size() >= options_.maxWaiting) {
        return Keeping::NotKept;
    }
    return state_ == State::Waiting ? Keeping::InMemory : Keeping::Kept;
}

std::size_t SqliteStore::unsavedAnswers() const {
    std::lock_guard lock(mutex_);
    return queuedAnswers_ + droppedAnswers_;
}

std::size_t SqliteStore::finishWriting(std::chrono::milliseconds timeout) {
    flush(timeout);
    return unsavedAnswers();
}

bool SqliteStore::historyLoaded() const {
    waitLoaded();
    std::lock_guard lock(mutex_);
    return historyLoaded_;
}

bool SqliteStore::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ++hurry_;
    retryNow_ = true;
    wake_.notify_all();
    const bool done = idle_.wait_for(lock, timeout, [this] {
        return loaded_ && !writing_ && (queue_.empty() || state_ == State::ReadOnly);
    });
    --hurry_;
    return done;
}

std::vector<std::string> SqliteStore::takeMessages() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

void SqliteStore::report(std::string message) {
    std::lock_guard lock(mutex_);
    reportLocked(std::move(message));
}

void SqliteStore::reportLocked(std::string message) {
    std::fprintf(stderr, "melvanda: %s\n", message.c_str());
    messages_.push_back(std::move(message));
}

void SqliteStore::closeDatabase() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqliteStore::open() {
    makeParents(path_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string version;
        int rc = damaged_
                     ? SQLITE_CORRUPT
                     : sqlite3_open_v2(path_.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, options_.vfs);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db_, BusyTimeoutMs);
            // Reading the header tells a file that is no database at all.
            rc = queryText(db_, "PRAGMA user_version", version);
        }
        if (rc == SQLITE_OK && std::atoi(version.c_str()) > ProgressSchemaVersion) {
            return openNewer(version);
        }
        if (rc == SQLITE_OK) {
            const std::string pragmas =
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=" +
                std::to_string(CheckpointPages) +
                "; PRAGMA journal_size_limit=" + std::to_string(LogBytesKept);
            rc = exec(db_, pragmas.c_str());
        }
        // One step a transaction, the version read again inside it: a second MELVANDA may
        // have taken the step meanwhile. A file of this version takes none, and is read even
        // while another program holds it for writing.
        while (rc == SQLITE_OK && std::atoi(version.c_str()) < ProgressSchemaVersion) {
            rc = exec(db_, "BEGIN IMMEDIATE");
            if (rc != SQLITE_OK) {
                break;
            }
            rc = queryText(db_, "PRAGMA user_version", version);
            const int v = std::atoi(version.c_str());
            if (rc == SQLITE_OK && v < ProgressSchemaVersion) {
                const std::string step =
                    std::string(Migrations[v]) + "PRAGMA user_version=" + std::to_string(v + 1);
                rc = exec(db_, step.c_str());
                version = std::to_string(v + 1);
            }
            rc = rc == SQLITE_OK ? exec(db_, "COMMIT") : rc;
            if (rc != SQLITE_OK) {
                exec(db_, "ROLLBACK");
            }
        }
        // A step taken here and the next one by another MELVANDA leave this connection knowing
        // the tables as its own step left them, and SQLite compares what it knows with the file
        // only when a statement reads a table: one does so here, before anything is written.
        if (rc == SQLITE_OK) {
            rc = exec(db_, "SELECT count(*) FROM answer WHERE 0");
        }
        // Reading every answer finds damage deeper in the file, before anything is written.
        if (rc == SQLITE_OK && !fileLoaded_) {
            rc = load();
        }
        if (isDamage(rc) && attempt == 0) {
            closeDatabase();
            damaged_ = false;
            const std::string aside = path_ + ".damaged-" + stamp();
            std::rename((path_ + "-wal").c_str(), (aside + "-wal").c_str());
            std::remove((path_ + "-shm").c_str());
            if (std::rename(path_.c_str(), aside.c_str()) == 0) {
                report("Filen med dina svar, " + path_ + ", var skadad. Den heter nu " + aside +
                       ", och en ny fil är påbörjad.");
                continue;
            }
            rc = SQLITE_CANTOPEN;
        }
        if (rc != SQLITE_OK) {
            closeDatabase();
            if (!isDamage(rc)) {
                readAsItStands();
            }
            const std::string fault = reasonOf(rc);
            if (lastFault_ != fault) {
                lastFault_ = fault;
                report(isBusy(rc) ? "Filen med dina svar, " + path_ +
                                        ", är låst av ett annat program (en MELVANDA till?). "
                                        "Svaren hålls i minnet och skrivs när den är ledig."
                                  : "Filen med dina svar, " + path_ + ", går inte att öppna (" +
                                        fault + "). Svaren hålls i minnet och skrivs när det går.");
            }
            return false;
        }
        return true;
    }
    return false;
}

bool SqliteStore::openNewer(const std::string& version) {
    // Read through this connection and never written. Closed as the last one, it takes away
    // the log and index files SQLite makes beside a file in WAL mode, where a connection opened
    // read-only would leave them behind.
    exec(db_, "PRAGMA query_only=1");
    load();
    closeDatabase();
    {
        std::lock_guard lock(mutex_);
        state_ = State::ReadOnly;
        droppedAnswers_ += queuedAnswers_;
        queuedAnswers_ = 0;
        queue_.clear();
    }
    report("Filen med dina svar, " + path_ + ", är från en nyare MELVANDA (version " + version +
           "). Den lämnas som den är, och svaren från den här gången sparas inte.");
    return false;
}

void SqliteStore::readAsItStands() {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0 && errno == ENOENT) {
        // Nothing kept before: the history is complete as it is.
        std::lock_guard lock(mutex_);
        historyLoaded_ = true;
        return;
    }
    if (fileLoaded_) {
        return;
    }
    // A file that cannot be opened for writing (in a read-only folder, say) is still read, as
    // it stands, so that the statistics show what it holds.
    const std::string uri = uriOf(path_) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, options_.vfs) ==
        SQLITE_OK) {
        load();
    }
    closeDatabase();
}

int SqliteStore::load() {
    std::deque<AnswerRecord> answers;
    std::vector<ExerciseRecord> exercises;
    sqlite3_stmt* statement = nullptr;
    int rc = SQLITE_OK;
    if (sqlite3_prepare_v2(db_,
                           "SELECT at_ms, time_ms, clef_range, key_entry, key_text, position,"
                           " alteration, sign, midi, answered, is_right, source, clef, note_set,"
                           " stack_kind, stack_root, stack_alteration, stack_inversion"
                           " FROM answer ORDER BY rowid",
                           -1, &statement, nullptr) == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            AnswerRecord a;
            a.whenMs = sqlite3_column_int64(statement, 0);
            a.timeMs = sqlite3_column_int(statement, 1);
            const int range = sqlite3_column_int(statement, 2);
            const int entry = sqlite3_column_int(statement, 3);
            const int position = sqlite3_column_int(statement, 5);
            const int alteration = sqlite3_column_int(statement, 6);
            const int sign = sqlite3_column_int(statement, 7);
            const int midi = sqlite3_column_int(statement, 8);
            const int answered = sqlite3_column_int(statement, 9);
            const int source = sqlite3_column_int(statement, 11);
            const int clef = sqlite3_column_int(statement, 12);
            const auto set = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 13));
            const int stackKind = sqlite3_column_int(statement, 14);
            const int stackRoot = sqlite3_column_int(statement, 15);
            const int stackAlteration = sqlite3_column_int(statement, 16);
            const int stackInversion = sqlite3_column_int(statement, 17);
            const bool stack = stackKind != -1;
            // A row no MELVANDA writes is passed over. A set of one's own (range -1) reaches
            // four ledger lines beyond the staff.
            const int lowest = set != 0 ? -7 : -3;
            const int highest = set != 0 ? 17 : 13;
            if (stack && !validStack(stackKind, stackRoot, stackAlteration, stackInversion)) {
                continue;
            }
            if (range < (set != 0 ? -1 : 0) || range > 3 || clef < 0 ||
                clef > static_cast<int>(Clef::TrebleOctaveLower) || entry < KeySetting::typed ||
                entry >= static_cast<int>(KeyEntries.size()) || position < lowest ||
                position > highest || alteration < -1 || alteration > 1 || sign < -1 || sign > 2 ||
                midi < 0 || midi > 127 || answered < -1 || answered >= SoundNameEntries ||
                source < 0 || source > 3) {
                continue;
            }
            a.range = static_cast<std::int8_t>(range);
            a.key.entry = entry;
            if (entry == KeySetting::typed) {
                const auto* text = sqlite3_column_text(statement, 4);
                a.key.text = text ? reinterpret_cast<const char*>(text) : "";
            }
            a.position = static_cast<std::int8_t>(position);
            a.alteration = static_cast<std::int8_t>(alteration);
            a.sign = static_cast<DrawnSign>(sign);
            a.midi = static_cast<std::int8_t>(midi);
            a.answered = static_cast<std::int8_t>(answered);
            a.right = sqlite3_column_int(statement, 10) != 0;
            a.source = static_cast<AnswerSource>(source);
            a.clef = static_cast<Clef>(clef);
            a.set = set;
            a.stackKind = static_cast<std::int8_t>(stackKind);
            a.stackRoot = static_cast<std::int8_t>(stackRoot);
            a.stackRootAlteration = static_cast<std::int8_t>(stackAlteration);
            a.stackInversion = static_cast<std::int8_t>(stackInversion);
            answers.push_back(std::move(a));
        }
    }
    sqlite3_finalize(statement);
    statement = nullptr;
    if (isDamage(rc)) {
        return rc;
    }
    if (sqlite3_prepare_v2(db_, "SELECT at_ms, notes, wrong, time_ms FROM exercise ORDER BY rowid",
                           -1, &statement, nullptr) == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            exercises.push_back({sqlite3_column_int64(statement, 0),
                                 sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2),
                                 sqlite3_column_int(statement, 3)});
        }
    }
    sqlite3_finalize(statement);
    if (isDamage(rc)) {
        return rc;
    }

    // What this run appended meanwhile comes after what the file kept, unless the pupil has
    // cleared everything meanwhile: the file is cleared next. The window's thread waits for
    // none of the file's answers, only for those it appended.
    MemoryStore merged;
    merged.assign(std::move(answers), std::move(exercises));
    std::lock_guard lock(mutex_);
    if (clears_ != 0) {
        merged.clear();
    }
    memory_.forEachAnswer(Beginning, [&](const AnswerRecord& a) { merged.append(a); });
    for (const ExerciseRecord& e : memory_.exercises()) {
        merged.append(e);
    }
    memory_ = std::move(merged);
    fileLoaded_ = true;
    historyLoaded_ = true;
    return SQLITE_OK;
}

int SqliteStore::writeBatch() {
    std::vector<Change> batch;
    std::uint64_t clears = 0;
    const std::size_t limit = batchLimit_;
    {
        std::lock_guard lock(mutex_);
        const std::size_t n = std::min(queue_.size(), limit);
        batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        writing_ = true;
        clears = clears_;
    }
    int rc = exec(db_, "BEGIN IMMEDIATE");
    sqlite3_stmt* insertAnswer = nullptr;
    sqlite3_stmt* insertExercise = nullptr;
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(
            db_, "INSERT INTO answer VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &insertAnswer, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db_, "INSERT INTO exercise VALUES (?, ?, ?, ?)", -1,
                                &insertExercise, nullptr);
    }
    std::size_t answers = 0;
    for (const Change& change : batch) {
        if (rc != SQLITE_OK) {
            break;
        }
        if (const auto* a = std::get_if<AnswerRecord>(&change)) {
            sqlite3_stmt* s = insertAnswer;
            sqlite3_bind_int64(s, 1, a->whenMs);
            sqlite3_bind_int(s, 2, a->timeMs);
            sqlite3_bind_int(s, 3, a->range);
            sqlite3_bind_int(s, 4, a->key.entry);
            if (a->key.entry == KeySetting::typed) {
                sqlite3_bind_text(s, 5, a->key.text.data(), static_cast<int>(a->key.text.size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(s, 5);
            }
            sqlite3_bind_int(s, 6, a->position);
            sqlite3_bind_int(s, 7, a->alteration);
            sqlite3_bind_int(s, 8, static_cast<int>(a->sign));
            sqlite3_bind_int(s, 9, a->midi);
            sqlite3_bind_int(s, 10, a->answered);
            sqlite3_bind_int(s, 11, a->right ? 1 : 0);
            sqlite3_bind_int(s, 12, static_cast<int>(a->source));
            sqlite3_bind_int(s, 13, static_cast<int>(a->clef));
            sqlite3_bind_int64(s, 14, static_cast<sqlite3_int64>(a->set));
            sqlite3_bind_int(s, 15, a->stackKind);
            sqlite3_bind_int(s, 16, a->stackRoot);
            sqlite3_bind_int(s, 17, a->stackRootAlteration);
            sqlite3_bind_int(s, 18, a->stackInversion);
            rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
            sqlite3_reset(s);
            ++answers;
        } else if (const auto* e = std::get_if<ExerciseRecord>(&change)) {
            sqlite3_stmt* s = insertExercise;
            sqlite3_bind_int64(s, 1, e->whenMs);
            sqlite3_bind_int(s, 2, e->notes);
            sqlite3_bind_int(s, 3, e->wrong);
            sqlite3_bind_int(s, 4, e->timeMs);
            rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
            sqlite3_reset(s);
        } else {
            rc = exec(db_, "DELETE FROM answer; DELETE FROM exercise");
        }
    }
    sqlite3_finalize(insertAnswer);
    sqlite3_finalize(insertExercise);
    if (rc == SQLITE_OK) {
        rc = exec(db_, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        exec(db_, "ROLLBACK");
    }
    {
        std::lock_guard lock(mutex_);
        writing_ = false;
        if (rc == SQLITE_OK) {
            // Others only add at the back; a clear meanwhile emptied the queue and put itself
            // first, and is written next, over this batch.
            if (clears == clears_) {
                queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                  batch.size(), queue_.size())));
                queuedAnswers_ -= std::min(answers, queuedAnswers_);
            }
            // A batch cut short on a full disk grows back as writes succeed.
            lastBatchFull_ = batch.size() == limit;
            batchLimit_ = std::min(BatchSize, limit * 2);
            state_ = State::Writing;
            if (!lastFault_.empty()) {
                lastFault_.clear();
                reportLocked("Filen med dina svar, " + path_ + ", skrivs igen.");
            }
        } else if (wantsRoom(rc)) {
            // Half as much may fit where this did not.
            batchLimit_ = std::max<std::size_t>(1, batch.size() / 2);
        }
    }
    idle_.notify_all();
    return rc;
}

void SqliteStore::makeRoom() {
    // What the log holds goes into the file and the log is cut to nothing: on a full disk that
    // is the room the next answers are written in.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void SqliteStore::writeWhatWaits() {
    if (wantsRoom_) {
        makeRoom();
    }
    int rc = writeBatch();
    if (wantsRoom(rc)) {
        makeRoom();
        rc = writeBatch();
    }
    wantsRoom_ = wantsRoom(rc);
    // A batch cut short by its limit is followed by the rest at once.
    while (rc == SQLITE_OK && lastBatchFull_ && pending() > 0) {
        rc = writeBatch();
    }
    if (rc == SQLITE_OK) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        state_ = State::Waiting;
        const std::string fault = reasonOf(rc);
        if (fault != lastFault_) {
            lastFault_ = fault;
            reportLocked(isBusy(rc)
                             ? "Filen med dina svar, " + path_ +
                                   ", är låst av ett annat program (en MELVANDA till?). "
                                   "Svaren hålls i minnet och skrivs när den är ledig."
                             : "Det går inte att skriva i filen med dina svar, " + path_ + " (" +
                                   fault + "). Svaren hålls i minnet och skrivs så snart det går.");
        }
    }
    idle_.notify_all();
    if (isDamage(rc)) {
        // Moved aside when it is opened again.
        closeDatabase();
        damaged_ = true;
    }
}

void SqliteStore::run() {
    bool opened = false;
    if (path_.empty()) {
        std::lock_guard lock(mutex_);
        state_ = State::ReadOnly;
        historyLoaded_ = true;
        droppedAnswers_ += queuedAnswers_;
        queuedAnswers_ = 0;
        queue_.clear();
        reportLocked(
            "Det finns ingen mapp att spara svaren i (varken XDG_DATA_HOME eller HOME är satt). "
            "Svaren från den här gången sparas inte.");
    } else {
        opened = open();
    }
    {
        std::lock_guard lock(mutex_);
        loaded_ = true;
        if (opened) {
            state_ = State::Writing;
        } else if (state_ != State::ReadOnly) {
            state_ = State::Waiting;
        }
    }
    idle_.notify_all();
    bool lastTry = false;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            if (state_ == State::ReadOnly) {
                wake_.wait(lock, [this] { return stopping_; });
                break;
            }
            if (state_ == State::Writing) {
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                wake_.wait_until(lock, queuedSince_ + GatherDelay,
                                 [this] { return stopping_ || hurry_ > 0 || queue_.empty(); });
            } else {
                wake_.wait_for(lock, RetryDelay, [this] { return stopping_ || retryNow_; });
            }
            retryNow_ = false;
            if (stopping_) {
                if (queue_.empty() || lastTry) {
                    break;
                }
                lastTry = true;
            }
            if (queue_.empty()) {
                continue;
            }
        }
        if (!db_ && !open()) {
            std::lock_guard lock(mutex_);
            if (state_ != State::ReadOnly) {
                state_ = State::Waiting;
            }
            continue;
        }
        writeWhatWaits();
    }
    closeDatabase();
    idle_.notify_all();
}

}  // namespace melvanda
