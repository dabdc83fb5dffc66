// Figures of the kept answers with a generated history: the statistics window's first frame
// (summing up and drawing, on a recording surface and on the window's real canvas), the time to
// load the answers from the SQLite file, its bytes per answer, and what an answer costs the
// window's thread when it is kept.
//
//   progress_bench [--answers N] [--days D] [--key TEXT] [--range R] [--png FILE] [--file PATH]
//                  [--lines FILE] [--screen WxH] [--all-keys yes]
//
// (defaults: a million answers over 730 days). --png writes the statistics window (the last 30
// days) as the desktop shows it, on a screen of WxH (by default one with room for the picture at
// its own size), of the key or of every key; with --days 21 --answers 3000 it is a pupil's few
// weeks.
// --file keeps the SQLite file at PATH (which must not exist yet). --lines FILE only writes the
// answers as the browser keeps them, one line each, for its benchmark and pictures.
#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "exercise/answer.h"
#include "exercise/note_selection.h"
#include "exercise/session.h"
#include "progress/serial.h"
#include "progress/statistics_view.h"
#include "progress/store.h"
#include "progress/weights.h"
#include "qt/canvas.h"
#include "qt/statistics_dialog.h"
#include "services/random.h"
#include "storage/sqlite_store.h"
#include "support/recording_surface.h"

using namespace melvanda;
using Steady = std::chrono::steady_clock;

namespace {

double msSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    double next() override { return std::uniform_real_distribution<double>(0, 1)(engine_); }
    void reseed() override {}
    std::mt19937_64& engine() { return engine_; }

  private:
    std::mt19937_64 engine_;
};

struct Setting {
    int range;
    std::string_view key;
};

// A pupil who practises every day in the late afternoon, mostly treble in C major, sometimes
// bass in G major or random accidentals; ledger lines and accidentals are missed more often and
// read more slowly, and everything gets better over the days.
std::vector<AnswerRecord> generate(std::size_t count, int days, std::int64_t nowMs) {
    SeededRandom random(20261208);
    auto& engine = random.engine();
    std::uniform_real_distribution<double> unit(0, 1);
    const std::array<Setting, 3> settings{
        {{2, "C-dur  A-moll"}, {3, "G-dur  E-moll  (1 #)"}, {2, "Tillfälliga förtecken"}}};
    std::vector<AnswerRecord> answers;
    answers.reserve(count + 16);
    const std::int64_t firstDay = localDay(nowMs, 0) - days + 1;
    const double perDay = double(count) / days;
    std::int64_t when = 0;
    NoteState previous;
    for (int d = 0; d < days && answers.size() < count; ++d) {
        const double progress = double(d) / days;
        when = (firstDay + d) * MsPerDay + 15 * 3'600'000;
        const std::size_t target =
            std::min<std::size_t>(count, static_cast<std::size_t>(std::llround(perDay * (d + 1))));
        while (answers.size() < target) {
            const double pick = unit(engine);
            const Setting& s = settings[pick < 0.6 ? 0 : pick < 0.8 ? 1 : 2];
            const Clef clef = clefOfRange(s.range);
            const int size = isSmallRange(s.range) ? SmallRangeSize : LargeRangeSize;
            const NoteChoice choice = chooseNote(random, previous.CurrentNote, size, clef, s.key);
            previous = choice.answer;
            const bool ledger = choice.drawnPosition < 0 || choice.drawnPosition > 10;
            const bool sign = choice.drawnAccidental != 0 || choice.naturalSign;
            const double hard = (ledger ? 1.0 : 0.0) + (sign ? 0.7 : 0.0);
            const double miss = (0.04 + 0.18 * hard) * (1.0 - 0.6 * progress);
            const ClickedKey right = expectedKey(choice.answer, clef);
            int elapsed = 0;
            // A wrong answer keeps the note on the staff until the right key is found.
            for (int attempt = 0; attempt < 4 && answers.size() < count; ++attempt) {
                const bool wrong = attempt < 3 && unit(engine) < miss;
                elapsed +=
                    static_cast<int>(500 + std::exponential_distribution<double>(1.0)(engine) *
                                               (900 + 900 * hard) * (1.0 - 0.4 * progress));
                ClickedKey pressed = right;
                if (wrong) {
                    pressed = {right.whiteKey + (unit(engine) < 0.5 ? -1 : 1),
                               ClickedKey::noBlackKey};
                }
                when += elapsed / 4 + 400;
                answers.push_back(makeAnswerRecord(when, s.range, s.key, choice, pressed, !wrong,
                                                   elapsed, AnswerSource::Mouse));
                if (!wrong) {
                    break;
                }
            }
        }
    }
    return answers;
}

std::string argument(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) {
            return argv[i + 1];
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    QApplication::setFont(QFont("Liberation Sans", 8));
    const auto count =
        static_cast<std::size_t>(std::atoll(argument(argc, argv, "--answers", "1000000").c_str()));
    const int days = std::atoi(argument(argc, argv, "--days", "730").c_str());
    const std::string key = argument(argc, argv, "--key", "C-dur  A-moll");
    const int range = std::atoi(argument(argc, argv, "--range", "2").c_str());
    const std::string png = argument(argc, argv, "--png", "");
    const std::int64_t now = nowUtcMs();
    const int offset = 60;

    auto start = Steady::now();
    const std::vector<AnswerRecord> answers = generate(count, days, now);
    std::printf("generated %zu answers over %d days in %.0f ms (%zu bytes each in memory)\n",
                answers.size(), days, msSince(start), sizeof(AnswerRecord));

    if (const std::string lines = argument(argc, argv, "--lines", ""); !lines.empty()) {
        std::FILE* file = std::fopen(lines.c_str(), "w");
        if (file == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", lines.c_str());
            return 1;
        }
        for (const AnswerRecord& a : answers) {
            std::fprintf(file, "%s\n", encodeRecord(a).c_str());
        }
        std::fclose(file);
        std::printf("wrote %s\n", lines.c_str());
        return 0;
    }

    MemoryStore memory;
    for (const AnswerRecord& a : answers) {
        memory.append(a);
    }
    for (const Period period : {Period::All, Period::LastWeek}) {
        std::vector<double> sums, draws;
        for (int run = 0; run < 5; ++run) {
            start = Steady::now();
            const Statistics stats = summarise(memory, period, now, offset, {range, key, false});
            sums.push_back(msSince(start));
            RecordingSurface surface;
            start = Steady::now();
            drawStatistics(surface, stats, key);
            draws.push_back(msSince(start));
        }
        std::sort(sums.begin(), sums.end());
        std::sort(draws.begin(), draws.end());
        std::printf(
            "statistics (%s), in memory: summing up %.1f ms (first %.1f), drawing on a "
            "recording surface %.2f ms\n",
            std::string(periodName(period)).c_str(), sums[2], sums.front(), draws[2]);
    }

    // The lines a browser keeps: their length, and the time to read 100,000 of them back.
    {
        std::vector<std::string> lines;
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < std::min<std::size_t>(answers.size(), 100'000); ++i) {
            lines.push_back(encodeRecord(answers[i]));
            bytes += lines.back().size();
        }
        start = Steady::now();
        MemoryStore cache;
        for (const std::string& line : lines) {
            decodeRecord(line, cache);
        }
        std::printf(
            "as text lines for the browser: %.1f bytes per answer; %zu read back in %.1f "
            "ms (native)\n",
            double(bytes) / double(lines.size()), cache.answerCount(), msSince(start));
    }

    // The weights of hard notes, as for each new note: the last 30 days weighed.
    {
        std::vector<double> runs;
        std::size_t recent = 0;
        for (int run = 0; run < 5; ++run) {
            start = Steady::now();
            const NoteWeights weights =
                noteWeights(memory, now, clefOfRange(range), LargeRangeSize, key);
            runs.push_back(msSince(start));
            recent = memory.answers(now - std::int64_t{RecentDays} * MsPerDay).size() +
                     (weights.of(1, 0) > 0 ? 0 : 1);
        }
        std::sort(runs.begin(), runs.end());
        std::printf("weights of hard notes from the last %d days (%zu answers): %.2f ms\n",
                    RecentDays, recent, runs[2]);
    }

    // The window's canvas: the drawing recorded and the first paint.
    Canvas canvas;
    canvas.resize(static_cast<int>(StatisticsWidth / TwipsPerPixel),
                  static_cast<int>(StatisticsHeight / TwipsPerPixel));
    start = Steady::now();
    const Statistics month = summarise(memory, Period::LastMonth, now, offset, {range, key, false});
    drawStatistics(canvas, month, key);
    const QPixmap frame = canvas.grab();
    std::printf(
        "statistics (%s) on the window's canvas, summing up, drawing and the first "
        "paint: %.1f ms (%zu primitives)\n",
        std::string(periodName(Period::LastMonth)).c_str(), msSince(start),
        canvas.primitiveCount());
    if (!png.empty()) {
        const std::string screen = argument(argc, argv, "--screen", "1920x1200");
        StatisticsDialog dialog(memory, range, key, nullptr,
                                QSize(std::atoi(screen.c_str()),
                                      std::atoi(screen.substr(screen.find('x') + 1).c_str())));
        dialog.showPeriod(Period::LastMonth);
        dialog.showAllKeys(argument(argc, argv, "--all-keys", "no") != "no");
        dialog.grab().save(QString::fromStdString(png));
        std::printf("wrote %s\n", png.c_str());
        return 0;
    }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("melvanda-bench-" + std::to_string(getpid()));
    const std::string kept = argument(argc, argv, "--file", "");
    const std::string path = kept.empty() ? (dir / "progress.sqlite3").string() : kept;
    {
        // Every answer at once, faster than any pupil: all of them may wait to be written.
        SqliteStore store(path, {.maxWaiting = answers.size()});
        store.flush(std::chrono::seconds(10));
        std::vector<double> appends;
        appends.reserve(answers.size());
        start = Steady::now();
        for (const AnswerRecord& a : answers) {
            const auto one = Steady::now();
            store.append(a);
            appends.push_back(
                std::chrono::duration<double, std::micro>(Steady::now() - one).count());
        }
        const double appending = msSince(start);
        store.flush(std::chrono::minutes(10));
        const double written = msSince(start);
        std::sort(appends.begin(), appends.end());
        std::printf(
            "keeping an answer on the window's thread: median %.2f us, p99 %.2f us, max "
            "%.0f us (%zu answers appended in %.0f ms, written by the writer thread in "
            "%.0f ms)\n",
            appends[appends.size() / 2], appends[appends.size() * 99 / 100], appends.back(),
            appends.size(), appending, written);
    }
    const auto bytes = std::filesystem::file_size(path);
    std::printf("SQLite file: %.1f MB, %.1f bytes per answer\n", bytes / 1e6,
                double(bytes) / double(answers.size()));
    {
        start = Steady::now();
        SqliteStore store(path);
        std::size_t loaded = 0;
        store.forEachAnswer(Beginning, [&](const AnswerRecord&) { ++loaded; });
        const double loading = msSince(start);
        start = Steady::now();
        const Statistics stats = summarise(store, Period::All, now, offset, {range, key, false});
        RecordingSurface surface;
        drawStatistics(surface, stats, key);
        std::printf(
            "loading %zu answers from SQLite: %.0f ms; then the statistics (%s): %.0f "
            "ms\n",
            loaded, loading, std::string(periodName(Period::All)).c_str(), msSince(start));
    }
    if (kept.empty()) {
        std::filesystem::remove_all(dir);
    }
    return 0;
}
