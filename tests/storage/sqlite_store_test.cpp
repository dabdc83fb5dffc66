/*
 * Exercises the SQLite progress store against real files in a fresh temporary folder per test.
 * Helpers build deterministic answers from a number, reopen a file to list what it keeps, read
 * single values with raw SQLite, and scan the store's messages. Other processes made with fork
 * stand in for a killed program, an unprivileged user and a second writer. A wrapping SQLite file
 * system can make writes fail as on a full disk, and an auto-extension hook lets another store
 * touch the file between two of this store's statements. Most tests append, flush with a time
 * limit, and then compare what a fresh reader finds.
 */
#include "storage/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace melvanda {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds an answer wholly determined by i, so a test can rebuild what it wrote and compare with
// ==. Fields cycle with different moduli. For example, i = 3 takes the own-set branch: range -1,
// clef 3, position -4, set 2^52 + 3. At i = 7 the record also carries a chord.
AnswerRecord numbered(std::int64_t i) {
    AnswerRecord a;
    a.whenMs = i;
    a.range = static_cast<std::int8_t>(i % 4);
    a.position = static_cast<std::int8_t>(i % 17 - 3);
    a.alteration = static_cast<std::int8_t>(i % 3 - 1);
    a.midi = 60;
    // The values run from 0 to 58, except that 29 becomes -1, so negative answers are stored too.
    a.answered = static_cast<std::int8_t>(i % 59 == 29 ? -1 : i % 59);
    a.right = i % 2 == 0;
    a.timeMs = static_cast<std::int32_t>(i * 7 % 5000);
    a.source = static_cast<AnswerSource>(i % 4);
    // Every fifth record carries typed key text that includes i, so no two texts are equal; the
    // rest pick one of the 14 list entries.
    a.key = i % 5 == 0 ? KeySetting{KeySetting::typed, "Ess-dur " + std::to_string(i)}
                       : KeySetting{static_cast<int>(i % 14), {}};
    // Every tenth a note of a set of one's own, on a staff of any clef, beyond two ledger lines.
    if (i % 10 == 3) {
        a.range = -1;
        a.clef = static_cast<Clef>(i % 5);
        a.position = static_cast<std::int8_t>(i % 25 - 7);
        // Adding 2^52 puts the set value above 32 bits, so it only survives whole if the store
        // keeps all 64.
        a.set = (std::uint64_t{1} << 52) + static_cast<std::uint64_t>(i);
    }
    // Every tenth another a chord: its kind, root and inversion come back with it.
    if (i % 10 == 7) {
        a.stackKind = static_cast<std::int8_t>(i % StackKindCount);
        a.stackRoot = static_cast<std::int8_t>(i % 30);
        a.stackRootAlteration = static_cast<std::int8_t>(i % 3 - 1);
        // The inversion stays within 0 to the kind's inversion count.
        a.stackInversion = static_cast<std::int8_t>(i % (inversionsOf(StackKind(a.stackKind)) + 1));
    }
    return a;
}

// Opens a second store on the file and lists each kept answer's whenMs from the beginning, in the
// order forEachAnswer yields them.
std::vector<std::int64_t> keptTimes(const std::string& path) {
    SqliteStore store(path);
    std::vector<std::int64_t> times;
    store.forEachAnswer(Beginning, [&](const AnswerRecord& a) { times.push_back(a.whenMs); });
    return times;
}

// Opens the file read-only with raw SQLite and keeps the first column of the last row as text. The
// result stays "(none)" when no row comes back and becomes empty for a NULL.
std::string pragma(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string result = "(none)";
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// Whole file as bytes, for exact before-and-after comparisons.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool said(SqliteStore& store, std::string_view words) {
    for (const std::string& m : store.takeMessages()) {
        // With empty words, find matches at 0, so the call is true whenever at least one message
        // is returned.
        if (m.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A file as the first MELVANDA left it, with one answer.
void makeFirstVersionFile(const std::string& path) {
    // sqlite3_open creates the file but not its folder.
    fs::create_directories(fs::path(path).parent_path());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Schema with user_version 1 and one answer row. Its values (at 1, time 100, clef_range 3,
    // key_entry 2, position 4, alteration 1, midi 50, answered 20, right 1, source 2) are the ones
    // the upgrade test expects back.
    sqlite3_exec(db,
                 "CREATE TABLE answer(at_ms INTEGER NOT NULL, time_ms INTEGER NOT NULL,"
                 " clef_range INTEGER NOT NULL, key_entry INTEGER NOT NULL, key_text TEXT,"
                 " position INTEGER NOT NULL, alteration INTEGER NOT NULL, sign INTEGER NOT NULL,"
                 " midi INTEGER NOT NULL, answered INTEGER NOT NULL, is_right INTEGER NOT NULL,"
                 " source INTEGER NOT NULL);"
                 "CREATE TABLE exercise(at_ms INTEGER NOT NULL, notes INTEGER NOT NULL,"
                 " wrong INTEGER NOT NULL, time_ms INTEGER NOT NULL);"
                 "INSERT INTO answer VALUES (1, 100, 3, 2, NULL, 4, 1, 0, 50, 20, 1, 2);"
                 "PRAGMA user_version=1",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The real file system while `full` is false; while it is true, every write fails as on a full
// disk, with SQLITE_FULL.
struct FullDisk {
    // The wrapper comes first, so SQLite can use its address as a sqlite3_file; real points at the
    // underlying file, stored right after it in the same block.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    // Checked on every write, so a test can flip it between flushes.
    static inline std::atomic<bool> full{false};
    static inline sqlite3_vfs vfs{};
    // One method table, shared by every wrapped file.
    static inline sqlite3_io_methods methods{};

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static const sqlite3_io_methods& io(sqlite3_file* f) { return *real(f)->pMethods; }

    // Copies the default file system and replaces only open; the file methods forward to the real
    // file except writes. A second call returns at once, because the name is already set.
    static void install() {
        if (vfs.zName) {
            return;
        }
        sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
        vfs = *under;
        vfs.zName = "full-disk";
        vfs.pAppData = under;
        // SQLite allocates szOsFile bytes per file, so this reserves room for the wrapper and the
        // real file together.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + under->szOsFile;
        vfs.xOpen = [](sqlite3_vfs* self, const char* name, sqlite3_file* f, int flags, int* out) {
            auto* file = reinterpret_cast<File*>(f);
            file->real = reinterpret_cast<sqlite3_file*>(file + 1);
            // Left null unless the real open succeeds, so SQLite does not call the wrapper's close
            // on a file that was never opened.
            file->base.pMethods = nullptr;
            auto* under = static_cast<sqlite3_vfs*>(self->pAppData);
            const int rc = under->xOpen(under, name, file->real, flags, out);
            if (file->real->pMethods) {
                // Copies the real file's method version, so SQLite only calls the shared-memory
                // and fetch methods the real file supports.
                methods.iVersion = file->real->pMethods->iVersion;
                file->base.pMethods = &methods;
            }
            return rc;
        };
        methods.xClose = [](sqlite3_file* f) { return io(f).xClose(real(f)); };
        methods.xRead = [](sqlite3_file* f, void* to, int n, sqlite3_int64 at) {
            return io(f).xRead(real(f), to, n, at);
        };
        methods.xWrite = [](sqlite3_file* f, const void* from, int n, sqlite3_int64 at) {
            // While full is set, every write fails without touching the file; reads, syncs and
            // locks still reach the real file.
            return full ? SQLITE_FULL : io(f).xWrite(real(f), from, n, at);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return io(f).xTruncate(real(f), size);
        };
        methods.xSync = [](sqlite3_file* f, int flags) { return io(f).xSync(real(f), flags); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return io(f).xFileSize(real(f), size);
        };
        methods.xLock = [](sqlite3_file* f, int lock) { return io(f).xLock(real(f), lock); };
        methods.xUnlock = [](sqlite3_file* f, int lock) { return io(f).xUnlock(real(f), lock); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return io(f).xCheckReservedLock(real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return io(f).xFileControl(real(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return io(f).xSectorSize(real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return io(f).xDeviceCharacteristics(real(f));
        };
        methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
            return io(f).xShmMap(real(f), region, size, extend, p);
        };
        methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return io(f).xShmLock(real(f), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { io(f).xShmBarrier(real(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int remove) {
            return io(f).xShmUnmap(real(f), remove);
        };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
            return io(f).xFetch(real(f), at, n, p);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return io(f).xUnfetch(real(f), at, p);
        };
        // Registered as not the default, so only stores that name "full-disk" go through it.
        sqlite3_vfs_register(&vfs, 0);
    }
};

class SqliteStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/melvanda-store-XXXXXX";
        // mkdtemp replaces the Xs in place and returns the same buffer, which is copied into the
        // path before the buffer goes out of scope.
        dir_ = mkdtemp(name);
        // Searchable by the unprivileged user a test may become.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
        // The subfolder does not exist yet, so the store has to create it.
        path_ = (dir_ / "melvanda" / "progress.sqlite3").string();
    }
    void TearDown() override {
        // Gives the owner full rights back, in case a test left the folder read-only, so
        // remove_all can delete its contents.
        fs::permissions(dir_ / "melvanda", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(SqliteStoreTest, KeepsEverythingInAPrivateFolderUntilCleared) {
    // defaultProgressPath then resolves inside the temporary folder.
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    EXPECT_EQ(defaultProgressPath(), path_);
    const ExerciseRecord exercise{42, 10, 3, 47250};
    {
        SqliteStore store(path_);
        for (int i = 0; i < 300; ++i) {
            store.append(numbered(i));
        }
        store.append(exercise);
        ASSERT_TRUE(store.flush(10s));
    }
    // The file ends with some permission bit set.
    EXPECT_EQ(fs::status(path_).permissions() == fs::perms::none, false);
    EXPECT_EQ(fs::status(dir_ / "melvanda").permissions(), fs::perms::owner_all);
    EXPECT_EQ(pragma(path_, "PRAGMA user_version"), "3");
    EXPECT_EQ(pragma(path_, "PRAGMA journal_mode"), "wal");
    SqliteStore store(path_);
    const std::vector<AnswerRecord> kept = store.answers();
    ASSERT_EQ(kept.size(), 300U);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(kept[static_cast<std::size_t>(i)], numbered(i)) << i;
    }
    EXPECT_EQ(store.exercises(), std::vector<ExerciseRecord>{exercise});
    // After clear, only the one answer appended afterwards is kept.
    store.clear();
    store.append(numbered(7));
    ASSERT_TRUE(store.flush(10s));
    EXPECT_EQ(keptTimes(path_), std::vector<std::int64_t>{7});
}

TEST_F(SqliteStoreTest, AKillWhileWritingLosesAtMostTheLastSecondAndNothingKept) {
    // A shared anonymous mapping stays shared across fork, so the parent can read the child's
    // counter.
    auto* appended = static_cast<std::atomic<std::int64_t>*>(
        mmap(nullptr, sizeof(std::atomic<std::int64_t>), PROT_READ | PROT_WRITE,
             MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (appended) std::atomic<std::int64_t>(0);
    const pid_t child = fork();
    // The child appends forever, publishing the count after each append; it never returns, and the
    // parent ends it with SIGKILL.
    if (child == 0) {
        SqliteStore store(path_);
        for (std::int64_t i = 0;; ++i) {
            store.append(numbered(i));
            appended->store(i + 1);
            if (i % 20 == 0) {
                std::this_thread::sleep_for(1ms);
            }
        }
    }
    std::this_thread::sleep_for(1500ms);
    // Everything appended by this point had a full second before the kill, so all of it must be on
    // disk.
    const std::int64_t secondBefore = appended->load();
    std::this_thread::sleep_for(1000ms);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    munmap(appended, sizeof(std::atomic<std::int64_t>));

    EXPECT_EQ(pragma(path_, "PRAGMA integrity_check"), "ok");
    const std::vector<std::int64_t> times = keptTimes(path_);
    ASSERT_GE(static_cast<std::int64_t>(times.size()), secondBefore);
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Times kept are exactly 0, 1, 2, ..., so no answer was skipped or written twice.
        ASSERT_EQ(times[i], static_cast<std::int64_t>(i));  // whole transactions, in order
    }
}

TEST_F(SqliteStoreTest, ADamagedFileIsMovedAsideAndANewOneBegun) {
    fs::create_directories(fs::path(path_).parent_path());
    // 8192 bytes that are not a SQLite file.
    const std::string garbage(8192, 'x');
    std::ofstream(path_, std::ios::binary) << garbage;
    {
        SqliteStore store(path_);
        store.append(numbered(1));
        ASSERT_TRUE(store.flush(10s));
        EXPECT_TRUE(said(store, "var skadad"));
    }
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
        // The damaged file is renamed with this prefix; the loop counts such names and checks
        // their bytes are unchanged.
        if (entry.path().filename().string().starts_with("progress.sqlite3.damaged-")) {
            ++aside;
            EXPECT_EQ(contents(entry.path()), garbage);
        }
    }
    EXPECT_EQ(aside, 1);
    // The new file holds only the answer appended after the move.
    EXPECT_EQ(keptTimes(path_), std::vector<std::int64_t>{1});
}

TEST_F(SqliteStoreTest, AFileOfTheFirstVersionKeepsItsAnswersAndTakesSets) {
    makeFirstVersionFile(path_);
    AnswerRecord old;
    old.whenMs = 1;
    old.timeMs = 100;
    old.range = 3;
    old.key = {2, {}};
    old.position = 4;
    old.alteration = 1;
    old.midi = 50;
    old.answered = 20;
    old.right = true;
    // Source 2 in the old row comes back as Midi, and key_entry 2 as list entry 2 with no text.
    old.source = AnswerSource::Midi;
    SqliteStore store(path_);
    store.append(numbered(3));
    ASSERT_TRUE(store.flush(10s));
    // Opening and writing moved the file to version 3.
    EXPECT_EQ(pragma(path_, "PRAGMA user_version"), "3");
    EXPECT_EQ(store.answers(), (std::vector<AnswerRecord>{old, numbered(3)}));
}

TEST_F(SqliteStoreTest, ANewerProgramsFileIsReadAndLeftUntouched) {
    fs::create_directories(fs::path(path_).parent_path());
    {
        SqliteStore store(path_);
        store.append(numbered(1));
        ASSERT_TRUE(store.flush(10s));
    }
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    // Marks the file as written by a schema newer than this store knows.
    sqlite3_exec(db, "PRAGMA user_version=9", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string before = contents(path_);
    {
        SqliteStore store(path_);
        store.append(numbered(2));
        ASSERT_TRUE(store.flush(10s));
        EXPECT_EQ(store.state(), SqliteStore::State::ReadOnly);
        EXPECT_TRUE(said(store, "nyare MELVANDA (version 9)"));
        // Practice goes on: this run's answers are shown with the file's.
        EXPECT_EQ(store.answers().size(), 2U);
    }
    // Not one byte changed, although an answer was appended and flushed.
    EXPECT_EQ(contents(path_), before);
    // Nothing is left beside it: a file in WAL mode gets a log and an index while it is open.
    EXPECT_FALSE(fs::exists(path_ + "-wal"));
    EXPECT_FALSE(fs::exists(path_ + "-shm"));
}

TEST_F(SqliteStoreTest, AnUnwritableFolderKeepsAnswersInMemoryUntilItCanBeWritten) {
    const fs::path folder = fs::path(path_).parent_path();
    fs::create_directories(folder);
    {
        // No flush is called here; the later check expects answer 4 in the file, so the store's
        // destruction must write it.
        SqliteStore earlier(path_);
        earlier.append(numbered(4));
    }
    // Read and search only: the file can be read, but nothing can be created in the folder.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Root writes anywhere: the folder then belongs to nobody, and so does the writer.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
    }
    // Dropping the user id happens in a child, so the test process keeps its rights.
    const pid_t child = fork();
    if (child == 0) {
        // Exit code 10 means the child could not drop its rights.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(10);
        }
        SqliteStore store(path_);
        store.append(numbered(5));
        const bool waited = !store.flush(1500ms) && store.state() == SqliteStore::State::Waiting;
        // The second said is true if any message at all is returned, so its negation allows no
        // further message.
        const bool toldOnce = said(store, "går inte att öppna") && !said(store, "");
        // The file is read as it stands: the statistics show the earlier answer too.
        const bool inMemory = store.answers().size() == 2 && store.historyLoaded();
        fs::permissions(folder, fs::perms::owner_all);
        const bool written = store.flush(10s) && said(store, "skrivs igen");
        // Each check is tried in order and the first failing one picks exit code 1 to 4; 0 means
        // all passed.
        _exit(waited ? toldOnce ? inMemory ? written ? 0 : 4 : 3 : 2 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    // A child that crashed has no exit status to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1 not waiting, 2 not told, 3 lost or the file not read, 4 never written";
    EXPECT_EQ(keptTimes(path_), (std::vector<std::int64_t>{4, 5}));
}

TEST_F(SqliteStoreTest, AFullDiskKeepsAnswersWaitingUpToABoundAndWritesThemWhenThereIsRoom) {
    FullDisk::install();
    fs::create_directories(fs::path(path_).parent_path());
    FullDisk::full = false;
    // At most 400 answers may wait in memory, and all file access goes through the full-disk file
    // system.
    SqliteStore store(path_, {.maxWaiting = 400, .vfs = "full-disk"});
    for (int i = 0; i < 300; ++i) {
        store.append(numbered(i));
    }
    ASSERT_TRUE(store.flush(10s));
    // The disk fills, answers wait and are written when there is room; more than the bound are
    // not kept, and are counted.
    struct Step {
        bool full;
        int answers;
        ProgressStore::Keeping keeping;
        std::size_t unsaved;
        std::string_view told;
    };
    // Traced: 300 wait while the disk is full and are written once there is room. Then 500 arrive
    // while it is full, more than the bound of 400, so the keeping turns NotKept. Once there is
    // room, 400 are written and 100 stay counted as unsaved. The file ends with 300 + 300 + 400 =
    // 1000 answers.
    for (const Step& step : std::vector<Step>{
             {true, 300, ProgressStore::Keeping::InMemory, 300, "(disken är full)"},
             {false, 0, ProgressStore::Keeping::Kept, 0, "skrivs igen"},
             {true, 500, ProgressStore::Keeping::NotKept, 500, "Fler ryms inte i minnet"},
             {false, 0, ProgressStore::Keeping::Kept, 100, "skrivs igen"}}) {
        SCOPED_TRACE(step.told);
        FullDisk::full = step.full;
        for (int i = 0; i < step.answers; ++i) {
            store.append(numbered(1000 + i));
        }
        // While the disk is full the short wait fails; with room the flush succeeds.
        EXPECT_EQ(store.flush(step.full ? 1500ms : 10s), !step.full);
        EXPECT_EQ(store.keeping(), step.keeping);
        EXPECT_EQ(store.unsavedAnswers(), step.unsaved);
        EXPECT_TRUE(said(store, step.told));
    }
    // The 100 answers beyond the bound are the ones reported as never written.
    EXPECT_EQ(store.finishWriting(1s), 100U);
    EXPECT_EQ(pragma(path_, "SELECT count(*) FROM answer"), "1000");
}

TEST_F(SqliteStoreTest, AFileLockedLongerThanTheBusyTimeoutIsWrittenWhenFree) {
    fs::create_directories(fs::path(path_).parent_path());
    SqliteStore store(path_);
    store.append(numbered(2));
    ASSERT_TRUE(store.flush(10s));
    sqlite3* other = nullptr;
    sqlite3_open(path_.c_str(), &other);
    // An immediate transaction holds the write lock, so the store cannot write until the commit.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.append(numbered(3));
    EXPECT_FALSE(store.flush(3s));
    EXPECT_EQ(store.state(), SqliteStore::State::Waiting);
    EXPECT_TRUE(said(store, "är låst av ett annat program"));
    // The waiting answer is still counted together with the one already on disk.
    EXPECT_EQ(store.answers().size(), 2U);
    // A program begun while the file is locked reads what it holds.
    EXPECT_EQ(SqliteStore(path_).answers().size(), 1U);
    // Releases the lock, so the next flush can write.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.flush(10s));
    EXPECT_EQ(pragma(path_, "SELECT count(*) FROM answer"), "2");
}

// Another program that takes the file's last step between two of this one's: the tables this
// one knew are older than the file's, which SQLite does not notice by itself.
struct StepTakenMeanwhile {
    static inline std::string path;
    // Swapped to false when the hook fires, so it acts once and the nested store's own statements
    // do not fire it again.
    static inline std::atomic<bool> armed{false};

    static int onOpen(sqlite3* db, char**, const sqlite3_api_routines*) {
        // SQLITE_TRACE_STMT passes the statement text as the last callback argument.
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StepTakenMeanwhile::onStatement, nullptr);
        return SQLITE_OK;
    }
    static int onStatement(unsigned, void*, void*, void* sql) {
        // Acts only on a BEGIN IMMEDIATE seen while the file reports user_version 2 and the hook
        // is armed.
        if (std::string_view(static_cast<const char*>(sql)) == "BEGIN IMMEDIATE" &&
            pragma(path, "PRAGMA user_version") == "2" && armed.exchange(false)) {
            // Another MELVANDA opens the file and takes the last step.
            keptTimes(path);
        }
        return 0;
    }
};

TEST_F(SqliteStoreTest, AProgramWhoseStepAnotherFollowedWritesIntoTheNewTables) {
    makeFirstVersionFile(path_);
    StepTakenMeanwhile::path = path_;
    sqlite3* other = nullptr;
    sqlite3_open(path_.c_str(), &other);
    // Locked before the store opens, so its first write has to wait.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // sqlite3_auto_extension takes a pointer to a function with no parameters, so the hook is cast
    // to that type.
    const auto onOpen = reinterpret_cast<void (*)()>(&StepTakenMeanwhile::onOpen);
    sqlite3_auto_extension(onOpen);
    // Locked while it first opens the file: what the file holds is read as it stands.
    SqliteStore store(path_);
    store.append(numbered(3));
    EXPECT_FALSE(store.flush(3s));
    // Armed only now, so the other program steps in at the store's next write after the lock is
    // released.
    StepTakenMeanwhile::armed = true;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.flush(10s));
    sqlite3_cancel_auto_extension(onOpen);
    // Still armed would mean the hook never fired, and the test would prove nothing.
    EXPECT_FALSE(StepTakenMeanwhile::armed);
    EXPECT_EQ(pragma(path_, "SELECT count(*) FROM answer"), "2");
}

TEST_F(SqliteStoreTest, TwoProgramsWritingAtOnceBothKeepTheirAnswers) {
    fs::create_directories(fs::path(path_).parent_path());
    // One program writes the even numbers and the other the odd ones, so together they cover 0 to
    // 999.
    auto write = [&](std::int64_t parity) {
        SqliteStore store(path_);
        for (std::int64_t i = parity; i < 1000; i += 2) {
            store.append(numbered(i));
            // Each waits a little, to interleave the two programs' writes; only the last decides.
            if (i % 10 < 2) {
                store.flush(3s);
            }
        }
        // Only the final flush counts toward success.
        return store.flush(20s);
    };
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips static destructors and gtest's own handlers in the child.
        _exit(write(1) ? 0 : 1);
    }
    EXPECT_TRUE(write(0));
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::int64_t> times = keptTimes(path_);
    // The two writers interleave, so the times are sorted before checking.
    std::sort(times.begin(), times.end());
    // All 1000 kept, with none lost and none doubled.
    ASSERT_EQ(times.size(), 1000U);
    EXPECT_EQ(times.back(), 999);
}

}  // namespace
}  // namespace melvanda
