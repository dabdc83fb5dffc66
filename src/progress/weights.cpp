#include "progress/weights.h"

#include <array>
#include <vector>

#include "exercise/session.h"
#include "progress/statistics.h"

namespace melvanda {

NoteWeights noteWeights(std::span<const AnswerRecord> history, std::int64_t nowMs, Clef clef,
                        int rangeSize, std::string_view keyText) {
    const std::int64_t since = nowMs - std::int64_t{RecentDays} * MsPerDay;
    struct Recent {
        int answers = 0;
        int misses = 0;
        std::vector<std::int32_t> times;
    };
    std::array<Recent, 51> recent{};
    std::vector<std::int32_t> all;
    // Newest first, so that each note keeps its latest answers.
    for (auto it = history.rbegin(); it != history.rend() && it->whenMs >= since; ++it) {
        const AnswerRecord& a = *it;
        if (clefOfRange(a.range) != clef || a.position < -3 || a.position > 13 ||
            a.alteration < -1 || a.alteration > 1) {
            continue;
        }
        all.push_back(a.timeMs);
        Recent& note = recent[NoteWeights::slot(a.position, a.alteration)];
        if (note.answers < RecentAnswersPerNote) {
            ++note.answers;
            note.misses += a.right ? 0 : 1;
            note.times.push_back(a.timeMs);
        }
    }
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
            Recent& note = recent[NoteWeights::slot(position, alteration)];
            if (!asked || note.answers == 0) {
                continue;
            }
            weights.set(position, alteration,
                        difficultyOf(note.answers, note.misses, medianOf(note.times), typical));
        }
    }
    return weights;
}

}  // namespace melvanda
