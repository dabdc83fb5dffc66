/*
 * Turns recent answers into weights for notes and for kinds of stacks. weigh receives a function
 * that feeds it answers. It keeps a ring of the last RecentAnswersPerNote answers for each staff,
 * position and alteration, and every time per staff for a typical median. It then sets
 * difficultyOf for each note the Asked test admits and the key sounds. The noteWeights overloads
 * differ only in where the answers come from and which positions are asked. stackWeights weighs
 * stack kinds the same way and wraps note weights in a function of a pitch, which outlives the
 * call.
 */
#include "progress/weights.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>
#include <vector>

#include "exercise/session.h"
#include "progress/statistics.h"
#include "progress/store.h"

namespace melvanda {

namespace {

// The last answers of one note, oldest overwritten first.
struct Recent {
    // count is the number of answers held, at most RecentAnswersPerNote. next is the entry the
    // next answer overwrites.
    int count = 0;
    int next = 0;
    std::array<bool, RecentAnswersPerNote> wrong{};
    std::array<std::int32_t, RecentAnswersPerNote> times{};
    void add(const AnswerRecord& a) {
        wrong[static_cast<std::size_t>(next)] = !a.right;
        times[static_cast<std::size_t>(next)] = a.timeMs;
        // With 6 answers per note, a seventh answer overwrites entry 0 and leaves next at 1 and
        // count at 6. The ring is never unrolled, because counting misses and taking a median do
        // not depend on order.
        next = (next + 1) % RecentAnswersPerNote;
        count = std::min(count + 1, RecentAnswersPerNote);
    }
};

using Visit = std::function<void(const AnswerRecord&)>;

// The notes to weigh: the staves' clefs, and on each the positions asked.
struct Asked {
    std::array<Clef, 2> clefs{};
    // staves is 1 or 2, and clefs[1] counts only when staves is 2. rangeAsked sets both clefs
    // alike with one staff.
    int staves = 1;
    std::function<bool(int staff, int position)> has;
};

NoteWeights weigh(const std::function<void(const Visit&)>& forEach, const Asked& asked,
                  std::string_view keyText) {
    // There is one ring per value of NoteWeights, indexed through NoteWeights::slot.
    std::array<Recent, std::tuple_size_v<decltype(NoteWeights::values)>> recent{};
    // Holds the time of every admitted answer in each staff's clef, whatever its position or
    // alteration, for that staff's typical median.
    std::array<std::vector<std::int32_t>, 2> all;
    forEach([&](const AnswerRecord& a) {
        const StaffNote note = a.note();
        // A stack's answer tells its kind's difficulty, not its lowest note's.
        if (a.isStack() || note.position < NoteWeights::LowestPosition ||
            note.position >= NoteWeights::LowestPosition + NoteWeights::Positions ||
            note.alteration < -1 || note.alteration > 1) {
            return;
        }
        // An answer is counted on every staff whose clef matches, so on both staves when they
        // share a clef.
        for (int staff = 0; staff < asked.staves; ++staff) {
            if (asked.clefs[static_cast<std::size_t>(staff)] == note.clef) {
                all[static_cast<std::size_t>(staff)].push_back(a.timeMs);
                recent[NoteWeights::slot(staff, note.position, note.alteration)].add(a);
            }
        }
    });

    // Only the notes the range and key can ask are weighed; the rest keep 1, unused.
    const Key key = keyFromText(keyText);
    NoteWeights weights;
    for (int staff = 0; staff < asked.staves; ++staff) {
        const int typical = medianOf(all[static_cast<std::size_t>(staff)]);
        const Clef clef = asked.clefs[static_cast<std::size_t>(staff)];
        for (int position = NoteWeights::LowestPosition;
             position < NoteWeights::LowestPosition + NoteWeights::Positions; ++position) {
            if (!asked.has(staff, position)) {
                continue;
            }
            const char letter = letterOfPosition(position, clef);
            for (int alteration = -1; alteration <= 1; ++alteration) {
                // Natural notes are always weighed, and all three alterations are weighed with
                // random accidentals. Otherwise, when the key's accidental is +1 and its letters
                // hold this position's letter, +1 is weighed and -1 is not.
                const bool sounds = key.kind == KeyKind::RandomAccidentals || alteration == 0 ||
                                    (alteration == key.accidental() &&
                                     key.letters.find(letter) != std::string_view::npos);
                const Recent& note = recent[NoteWeights::slot(staff, position, alteration)];
                // A note with no answer in the window keeps weight 1.
                if (!sounds || note.count == 0) {
                    continue;
                }
                // Only the first count entries are filled until the ring is full.
                std::vector<std::int32_t> times(note.times.begin(),
                                                note.times.begin() + note.count);
                const int misses = static_cast<int>(
                    std::count(note.wrong.begin(), note.wrong.begin() + note.count, true));
                weights.set(staff, position, alteration,
                            difficultyOf(note.count, misses, medianOf(times), typical));
            }
        }
    }
    return weights;
}

// The test admits positions from lowestPosition to highestPosition of the range, inclusive,
// whatever the staff. It captures only rangeSize, by value.
Asked rangeAsked(Clef clef, int rangeSize) {
    return {{clef, clef}, 1, [rangeSize](int, int position) {
                return position >= lowestPosition(rangeSize) &&
                       position <= highestPosition(rangeSize);
            }};
}

// The test holds `set` by reference, so the returned Asked must not be used after `set` is gone.
Asked setAsked(const NoteSet& set) {
    return {{clefOfStaff(set.clef, 0), clefOfStaff(set.clef, 1)},
            staffCount(set.clef),
            [&set](int staff, int position) {
                return set.has({staff, position});
            }};
}

}  // namespace

NoteWeights noteWeights(std::span<const AnswerRecord> history, std::int64_t nowMs, Clef clef,
                        int rangeSize, std::string_view keyText) {
    // Answers earlier than RecentDays before nowMs are skipped one by one, so the span's order
    // does not affect which ones count.
    const std::int64_t since = nowMs - std::int64_t{RecentDays} * MsPerDay;
    return weigh(
        [&](const Visit& visit) {
            for (const AnswerRecord& a : history) {
                if (a.whenMs >= since) {
                    visit(a);
                }
            }
        },
        rangeAsked(clef, rangeSize), keyText);
}

NoteWeights noteWeights(const ProgressStore& store, std::int64_t nowMs, Clef clef, int rangeSize,
                        std::string_view keyText) {
    return weigh(
        [&](const Visit& visit) {
            // The store finds the first answer of the window itself, instead of testing each one.
            store.forEachAnswer(nowMs - std::int64_t{RecentDays} * MsPerDay, visit);
        },
        rangeAsked(clef, rangeSize), keyText);
}

NoteWeights noteWeights(const ProgressStore& store, std::int64_t nowMs, const NoteSet& set,
                        std::string_view keyText) {
    return weigh(
        [&](const Visit& visit) {
            store.forEachAnswer(nowMs - std::int64_t{RecentDays} * MsPerDay, visit);
        },
        setAsked(set), keyText);
}

StackWeights stackWeights(const ProgressStore& store, std::int64_t nowMs, int range,
                          const NoteSet& set, std::string_view keyText) {
    // With OwnSetRange the set's staves are asked. Otherwise the clef and range size both come
    // from `range`.
    const bool ofSet = range == OwnSetRange;
    const Asked asked = ofSet ? setAsked(set)
                              : rangeAsked(clefOfRange(range),
                                           isSmallRange(range) ? SmallRangeSize : LargeRangeSize);
    StackWeights weights;
    std::array<Recent, StackKindCount> recent{};
    std::vector<std::int32_t> all;
    store.forEachAnswer(nowMs - std::int64_t{RecentDays} * MsPerDay, [&](const AnswerRecord& a) {
        const Clef clef = a.note().clef;
        // A stack answer counts when its lowest note's clef is one of the asked staves' clefs. The
        // second clef is checked only with two staves.
        if (a.isStack() &&
            (asked.clefs[0] == clef || (asked.staves == 2 && asked.clefs[1] == clef))) {
            all.push_back(a.timeMs);
            // stackKind indexes the ring directly, so it must be below StackKindCount.
            recent[static_cast<std::size_t>(a.stackKind)].add(a);
        }
    });
    // Unlike for notes, one typical median covers all stack answers, across both staves.
    const int typical = medianOf(all);
    for (std::size_t kind = 0; kind < recent.size(); ++kind) {
        const Recent& r = recent[kind];
        if (r.count == 0) {
            continue;
        }
        std::vector<std::int32_t> times(r.times.begin(), r.times.begin() + r.count);
        const int misses =
            static_cast<int>(std::count(r.wrong.begin(), r.wrong.begin() + r.count, true));
        weights.kinds[kind] = difficultyOf(r.count, misses, medianOf(times), typical);
    }
    // The notes within a stack as the same notes alone: on the staff the note stands on.
    const NoteWeights notes =
        ofSet ? noteWeights(store, nowMs, set, keyText)
              : noteWeights(store, nowMs, clefOfRange(range),
                            isSmallRange(range) ? SmallRangeSize : LargeRangeSize, keyText);
    // With its own copy of the set: the weights outlive this call. (A range's test of its
    // positions holds nothing by reference.)
    weights.note = [notes, asked, ofSet, copy = set](const Pitch& p) {
        // Staves are tried in order, and the first whose asked positions hold the pitch gives its
        // weight. A pitch on no asked position weighs 1.
        for (int staff = 0; staff < asked.staves; ++staff) {
            const int position =
                positionOfDiatonic(p.diatonic, asked.clefs[static_cast<std::size_t>(staff)]);
            // For a set, the copy is tested, because the test made by setAsked refers to the
            // caller's set.
            const bool has = ofSet ? copy.has({staff, position}) : asked.has(staff, position);
            if (has && position >= NoteWeights::LowestPosition &&
                position < NoteWeights::LowestPosition + NoteWeights::Positions) {
                return notes.of(staff, position, p.alteration);
            }
        }
        return 1.0;
    };
    return weights;
}

}  // namespace melvanda
