// How many answers a nearly full disk keeps. Gives ANSWERS answers to the store of a file in
// DIR, one at a time, each written before the next is given (a pupil who answers more slowly
// than the store gathers answers into one write: the most the write-ahead log can grow by), then
// asks at quit what could not be kept, as the window does, ends the store, and counts the rows
// the file holds. With --free FILE AFTER it removes FILE (a filler on the same file system)
// after AFTER answers: the answers waiting then are written.
//
//   full_disk_bench DIR ANSWERS [--free FILE AFTER]
//
// Prints one line: answers given, rows kept, unsaved at quit, the largest log seen (bytes), and
// how many answers waited in memory at most. bench/progress/full_disk.sh runs it on small file
// systems of their own.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "storage/sqlite_store.h"

using namespace melvanda;
namespace fs = std::filesystem;

namespace {

AnswerRecord answer(int i) {
    AnswerRecord a;
    a.whenMs = 1'780'000'000'000 + i * 1500LL;
    a.timeMs = 900 + i % 700;
    a.range = static_cast<std::int8_t>(i % 4);
    a.position = static_cast<std::int8_t>(i % 13 - 2);
    a.midi = static_cast<std::int8_t>(48 + i % 30);
    a.answered = static_cast<std::int8_t>(i % 50);
    a.right = i % 7 != 0;
    a.key = {i % 25, {}};
    return a;
}

long long sizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

// The rows of the file and its log, read from copies where the full disk cannot get in the way.
long long rowsKept(const std::string& path) {
    const fs::path copy =
        fs::temp_directory_path() / ("melvanda-full-disk-" + std::to_string(getpid()));
    fs::create_directories(copy);
    for (const char* suffix : {"", "-wal"}) {
        if (fs::exists(path + suffix)) {
            fs::copy_file(path + suffix, (copy / "kept.sqlite3").string() + suffix);
        }
    }
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open((copy / "kept.sqlite3").c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM answer", -1, &count, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            rows = sqlite3_column_int64(count, 0);
        }
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    fs::remove_all(copy);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: full_disk_bench DIR ANSWERS [--free FILE AFTER]\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/progress.sqlite3";
    const int answers = std::atoi(argv[2]);
    const char* filler = argc >= 6 && std::strcmp(argv[3], "--free") == 0 ? argv[4] : nullptr;
    const int freeAfter = filler ? std::atoi(argv[5]) : -1;
    long long largestLog = 0;
    std::size_t mostWaiting = 0;
    std::size_t unsavedAtQuit = 0;
    {
        SqliteStore store(path);
        for (int i = 0; i < answers; ++i) {
            if (i == freeAfter) {
                fs::remove(filler);
            }
            store.append(answer(i));
            store.flush(std::chrono::milliseconds(200));
            largestLog = std::max(largestLog, sizeOf(path + "-wal"));
            mostWaiting = std::max(mostWaiting, store.unsavedAnswers());
        }
        unsavedAtQuit = store.finishWriting(std::chrono::seconds(2));
        store.takeMessages();
    }
    std::printf("answers %d kept %lld unsaved-at-quit %zu largest-log %lld most-waiting %zu\n",
                answers, rowsKept(path), unsavedAtQuit, largestLog, mostWaiting);
    return 0;
}
