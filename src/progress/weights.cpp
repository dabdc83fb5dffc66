#include "progress/weights.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "exercise/session.h"
#include "progress/statistics.h"
#include "progress/store.h"

namespace melvanda {

namespace {

// The last answers of one note, oldest overwritten first.
struct Recent {
    int count = 0;
    int next = 0;
    std::array<bool, RecentAnswersPerNote> wrong{};
    std::array<std::int32_t, RecentAnswersPerNote> times{};
    void add(const AnswerRecord& a) {
        wrong[static_cast<std::size_t>(next)] = !a.right;
        times[static_cast<std::size_t>(next)] = a.timeMs;
        next = (next + 1) % RecentAnswersPerNote;
        count = std::min(count + 1, RecentAnswersPerNote);
    }
};

using Visit = std::function<void(const AnswerRecord&)>;

NoteWeights weigh(const std::function<void(const Visit&)>& forEach, Clef clef, int rangeSize,
                  std::string_view keyText) {
    std::array<Recent, 51> recent{};
    std::vector<std::int32_t> all;
    forEach([&](const AnswerRecord& a) {
        if (clefOfRange(a.range) != clef || a.position < -3 || a.position > 13 ||
            a.alteration < -1 || a.alteration > 1) {
            return;
        }
        all.push_back(a.timeMs);
        recent[NoteWeights::slot(a.position, a.alteration)].add(a);
    });
    const int typical = medianOf(all);

    // Only the notes the range and key can ask are weighed; the rest keep 1, unused.
    const Key key = keyFromText(keyText);
    NoteWeights weights;
    for (int position = lowestPosition(rangeSize); position <= highestPosition(rangeSize);
         ++position) {
        const char letter = letterOfPosition(position, clef);
        for (int alteration = -1; alteration <= 1; ++alteration) {
            const bool asked = key.kind == KeyKind::RandomAccidentals || alteration == 0 ||
                               (alteration == key.accidental() &&
                                key.letters.find(letter) != std::string_view::npos);
            const Recent& note = recent[NoteWeights::slot(position, alteration)];
            if (!asked || note.count == 0) {
                continue;
            }
            std::vector<std::int32_t> times(note.times.begin(), note.times.begin() + note.count);
            const int misses = static_cast<int>(
                std::count(note.wrong.begin(), note.wrong.begin() + note.count, true));
            weights.set(position, alteration,
                        difficultyOf(note.count, misses, medianOf(times), typical));
        }
    }
    return weights;
}

}  // namespace

NoteWeights noteWeights(std::span<const AnswerRecord> history, std::int64_t nowMs, Clef clef,
                        int rangeSize, std::string_view keyText) {
    const std::int64_t since = nowMs - std::int64_t{RecentDays} * MsPerDay;
    return weigh(
        [&](const Visit& visit) {
            for (const AnswerRecord& a : history) {
                if (a.whenMs >= since) {
                    visit(a);
                }
            }
        },
        clef, rangeSize, keyText);
}

NoteWeights noteWeights(const ProgressStore& store, std::int64_t nowMs, Clef clef, int rangeSize,
                        std::string_view keyText) {
    return weigh(
        [&](const Visit& visit) {
            store.forEachAnswer(nowMs - std::int64_t{RecentDays} * MsPerDay, visit);
        },
        clef, rangeSize, keyText);
}

}  // namespace melvanda
