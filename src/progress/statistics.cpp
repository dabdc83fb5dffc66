/*
 * Summarises the stored answers and exercises over a period for the statistics view. The period's
 * start is taken at local midnight from the pupil's UTC offset. One pass over the answers fills
 * groups per setting, per local day, per note slot, per MIDI key and per stack kind. Each exercise
 * is counted when the answer just before it was one of the chosen ones. The groups then become
 * lists with medians, and each note gets a difficulty score. The lists are sorted, and the hardest
 * notes and the most-missed kinds are cut to five each. Date helpers turn UTC milliseconds into
 * local day numbers and civil dates.
 */
#include "progress/statistics.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include "exercise/session.h"
#include "progress/store.h"

namespace melvanda {

namespace {

// A set of one's own reaches four ledger lines beyond the staff, on a staff of any clef.
constexpr int LowestPosition = -7;
// Positions -7..17 make 25 positions. Each has three alterations, and each clef gets its own
// block.
constexpr int Positions = 25;
constexpr int Clefs = static_cast<int>(Clef::TrebleOctaveLower) + 1;
constexpr int NoteSlots = Clefs * Positions * 3;

// Example: clef 0, position -7, flat gives slot 0. Position 17, sharp gives (24 * 3) + 2 = 74.
// Each later clef adds 75.
int slotOf(Clef clef, int position, int alteration) {
    return (static_cast<int>(clef) * Positions + position - LowestPosition) * 3 + alteration + 1;
}

// Keeps slotOf inside NoteSlots. A note outside these bounds still counts in the totals and days,
// but not in the note or key lists.
bool validNote(const AnswerRecord& a) {
    return a.position >= LowestPosition && a.position < LowestPosition + Positions &&
           a.alteration >= -1 && a.alteration <= 1 && static_cast<int>(a.note().clef) < Clefs;
}

struct Group {
    int answers = 0;
    int misses = 0;
    std::vector<std::int32_t> times;
    void add(const AnswerRecord& a) {
        ++answers;
        misses += a.right ? 0 : 1;
        times.push_back(a.timeMs);
    }
};

// Days never reach this far: it marks a day not begun.
constexpr std::int64_t NoDay = Beginning;

// Rounds toward negative infinity where '/' truncates: floorDiv(-1, 7) is -1, while -1 / 7 is 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::string_view periodName(Period period) {
    switch (period) {
        case Period::Today:
            return "I dag";
        case Period::LastWeek:
            return "Senaste 7 dagarna";
        case Period::LastMonth:
            return "Senaste 30 dagarna";
        case Period::All:
            break;
    }
    return "Hela tiden";
}

std::int64_t localDay(std::int64_t utcMs, int utcOffsetMinutes) {
    // The offset shifts UTC into local time before flooring. With an offset of +60, 23:30 UTC
    // already falls in the next local day.
    return floorDiv(utcMs + std::int64_t{utcOffsetMinutes} * 60'000, MsPerDay);
}

CivilDate dateOfDay(std::int64_t day) {
    // Days to the proleptic Gregorian calendar, in eras of 400 years from 1 March 0000.
    const std::int64_t z = day + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    // Here doe is the day within the era, yoe the year of the era, and doy the day of a year that
    // starts in March. mp counts months from March, so mp 10 and 11 are January and February, and
    // the year is one higher for them.
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return {y, m, d};
}

std::int64_t periodStartMs(Period period, std::int64_t nowMs, int utcOffsetMinutes) {
    const int days = period == Period::Today       ? 1
                     : period == Period::LastWeek  ? 7
                     : period == Period::LastMonth ? 30
                                                   : 0;
    if (days == 0) {
        return Beginning;
    }
    // Today starts at local midnight. LastWeek starts at the midnight six days earlier, so today
    // counts as one of the seven days. Subtracting the offset turns that local midnight back into
    // UTC.
    const std::int64_t firstDay = localDay(nowMs, utcOffsetMinutes) - (days - 1);
    return firstDay * MsPerDay - std::int64_t{utcOffsetMinutes} * 60'000;
}

// No answers gives the neutral 1.0, and being faster than typical adds nothing. For 4 answers with
// 1 miss, a median of 1500 and a typical 1000, the score is 1 + 6 * 0.25 + 2 * 0.5 = 3.5, capped
// at MaxDifficulty.
double difficultyOf(int answers, int misses, int medianMs, int typicalMs) {
    if (answers <= 0) {
        return 1.0;
    }
    const double missShare = double(misses) / answers;
    const double slower = typicalMs > 0 ? std::max(0.0, double(medianMs) / typicalMs - 1.0) : 0.0;
    return std::min(MaxDifficulty, 1.0 + 6.0 * missShare + 2.0 * slower);
}

// The vector is reordered in place. For an even count the two middle values are averaged, the
// lower one being the largest left of middle: {4,1,3,2} gives (2 + 3) / 2 = 2.
int medianOf(std::vector<std::int32_t>& times) {
    if (times.empty()) {
        return 0;
    }
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    if (times.size() % 2 == 1) {
        return *middle;
    }
    const std::int32_t upper = *middle;
    const std::int32_t lower = *std::max_element(times.begin(), middle);
    return static_cast<int>((std::int64_t{lower} + upper) / 2);
}

// Two texts match when they give the same kind and signs, so a typed text counts as the list entry
// with the same signature.
bool sameKey(std::string_view keyText, std::string_view otherKeyText) {
    const Key a = keyFromText(keyText);
    const Key b = keyFromText(otherKeyText);
    return a.kind == b.kind && a.signs == b.signs;
}

Statistics summarise(const ProgressStore& store, Period period, std::int64_t nowMs,
                     int utcOffsetMinutes, int range) {
    // Set 0 and allKeys mean one button's answers in every key.
    return summarise(store, period, nowMs, utcOffsetMinutes, StatisticsChoice{range, {}, true});
}

Statistics summarise(const ProgressStore& store, Period period, std::int64_t nowMs,
                     int utcOffsetMinutes, const StatisticsChoice& choice) {
    Statistics stats;
    stats.period = period;
    stats.range = choice.range;
    stats.set = choice.set;
    stats.allKeys = choice.allKeys;
    stats.onlyThisRun = !store.historyLoaded();
    const std::int64_t since = periodStartMs(period, nowMs, utcOffsetMinutes);
    // An exercise is of the setting of its last answer: the result comes right after it.
    std::vector<ExerciseRecord> exercises = store.exercises(since);
    // countExercisesBefore walks this list with a cursor. A stable sort keeps the store's order
    // among equal times.
    std::stable_sort(
        exercises.begin(), exercises.end(),
        [](const ExerciseRecord& a, const ExerciseRecord& b) { return a.whenMs < b.whenMs; });
    std::size_t nextExercise = 0;
    bool lastChosen = false;
    // Each exercise earlier than `when` is counted only when the answer handled last was chosen,
    // since the result follows its exercise's last answer.
    auto countExercisesBefore = [&](std::int64_t when) {
        for (; nextExercise < exercises.size() && exercises[nextExercise].whenMs < when;
             ++nextExercise) {
            stats.exercises += lastChosen ? 1 : 0;
        }
    };

    std::vector<std::int32_t> all;
    std::vector<std::int32_t> single;  // the single notes' times, which the notes are timed by
    std::vector<Group> notes(NoteSlots);
    std::vector<Group> kinds(StackKindCount);
    std::vector<Group> keys(128);
    // A setting's group is found by its range and list entry, a typed text by the text.
    std::vector<Group> settingGroups;
    // These maps hold the index into settingGroups and settingKeys, which grow together.
    std::map<std::pair<int, int>, std::size_t> listed;
    std::map<std::pair<int, std::string>, std::size_t> typed;
    std::vector<std::pair<int, KeySetting>> settingKeys;
    Group day;
    std::int64_t dayNumber = NoDay;
    // The day is emitted only once it has begun and has answers, and the group is reset either
    // way.
    auto closeDay = [&] {
        if (dayNumber != NoDay && day.answers > 0) {
            stats.days.push_back(
                {dayNumber, day.answers, day.answers - day.misses, medianOf(day.times)});
        }
        day = Group{};
    };
    int lastRange = -1;
    KeySetting lastKey;
    std::size_t lastGroup = 0;
    bool lastKeyChosen = false;

    store.forEachAnswer(since, [&](const AnswerRecord& a) {
        countExercisesBefore(a.whenMs);
        // Answers come in runs of one setting: the last one's is looked up once.
        if (settingGroups.empty() || lastRange != a.range || !(lastKey == a.key)) {
            lastKeyChosen = choice.allKeys || sameKey(a.key.shownText(), choice.keyText);
            std::size_t* found = nullptr;
            std::size_t next = settingGroups.size();
            if (a.key.entry == KeySetting::typed) {
                // try_emplace keeps an existing index. Only a new setting gets `next`, which then
                // adds a group.
                found = &typed.try_emplace({a.range, a.key.text}, next).first->second;
            } else {
                found = &listed.try_emplace({a.range, a.key.entry}, next).first->second;
            }
            if (*found == next) {
                settingGroups.emplace_back();
                settingKeys.emplace_back(a.range, a.key);
            }
            lastGroup = *found;
            lastRange = a.range;
            lastKey = a.key;
        }
        Group& g = settingGroups[lastGroup];
        ++g.answers;
        g.misses += a.right ? 0 : 1;
        g.times.push_back(a.timeMs);
        // A set's answers are told apart by its code; a button's have none.
        lastChosen =
            (choice.set != 0 ? a.set == choice.set : a.set == 0 && a.range == choice.range) &&
            lastKeyChosen;
        if (!lastChosen) {
            return;
        }
        all.push_back(a.timeMs);
        stats.misses += a.right ? 0 : 1;
        const std::int64_t d = localDay(a.whenMs, utcOffsetMinutes);
        // A new local day closes the one being collected before this answer is added.
        if (d != dayNumber) {
            closeDay();
            dayNumber = d;
        }
        day.add(a);
        // Stacks count only toward their kind. Single notes count toward their slot and, with a
        // known pitch, toward their key.
        if (a.isStack()) {
            kinds[static_cast<std::size_t>(a.stackKind)].add(a);
        } else if (validNote(a)) {
            single.push_back(a.timeMs);
            notes[static_cast<std::size_t>(slotOf(a.note().clef, a.position, a.alteration))].add(a);
            // midi is a signed 8-bit value, so when it is not negative it is below 128 and fits
            // keys.
            if (a.midi >= 0) {
                keys[static_cast<std::size_t>(a.midi)].add(a);
            }
        }
    });
    // Closing the last day and then counting with the largest time picks up the exercises after
    // the final answer, judged by that answer.
    closeDay();
    countExercisesBefore(std::numeric_limits<std::int64_t>::max());

    stats.answers = static_cast<int>(all.size());
    stats.medianMs = medianOf(all);
    // A stack takes longer than a note: the notes are compared with the notes alone.
    const int typicalMs = single.size() == all.size() ? stats.medianMs : medianOf(single);
    stats.lastDay = localDay(nowMs, utcOffsetMinutes);
    // For all time, the first day is the first day that has answers, or today when there are none.
    stats.firstDay = since == Beginning ? (stats.days.empty() ? stats.lastDay : stats.days[0].day)
                                        : localDay(since, utcOffsetMinutes);

    // Clef by clef, low to high: a higher position is lower on the staff.
    for (int c = 0; c < Clefs; ++c) {
        const auto clef = static_cast<Clef>(c);
        // Positions run from largest to smallest number, so each clef's notes come from lowest to
        // highest on the staff.
        for (int position = LowestPosition + Positions - 1; position >= LowestPosition;
             --position) {
            for (int alteration = -1; alteration <= 1; ++alteration) {
                Group& g = notes[static_cast<std::size_t>(slotOf(clef, position, alteration))];
                if (g.answers == 0) {
                    continue;
                }
                NoteStats n{
                    {clef, position, alteration}, g.answers, g.misses, medianOf(g.times), 1.0};
                n.difficulty = difficultyOf(n.answers, n.misses, n.medianMs, typicalMs);
                stats.notes.push_back(n);
            }
        }
    }
    for (int midi = 0; midi < 128; ++midi) {
        Group& g = keys[static_cast<std::size_t>(midi)];
        if (g.answers > 0) {
            stats.keys.push_back({midi, g.answers, g.misses, medianOf(g.times)});
        }
    }
    for (int kind = 0; kind < StackKindCount; ++kind) {
        Group& g = kinds[static_cast<std::size_t>(kind)];
        if (g.answers > 0) {
            const KindStats k{static_cast<StackKind>(kind), g.answers, g.misses, medianOf(g.times)};
            stats.kinds.push_back(k);
            // Only kinds with a miss can be among the most-missed.
            if (k.misses > 0) {
                stats.missedKinds.push_back(k);
            }
        }
    }
    // Ordered by share of misses, then by count of misses, keeping at most five.
    std::stable_sort(stats.missedKinds.begin(), stats.missedKinds.end(),
                     [](const KindStats& a, const KindStats& b) {
                         if (a.missShare() != b.missShare()) {
                             return a.missShare() > b.missShare();
                         }
                         return a.misses > b.misses;
                     });
    if (stats.missedKinds.size() > 5) {
        stats.missedKinds.resize(5);
    }
    for (std::size_t i = 0; i < settingGroups.size(); ++i) {
        Group& g = settingGroups[i];
        stats.settings.push_back(
            {settingKeys[i].first, settingKeys[i].second, g.answers, g.misses, medianOf(g.times)});
    }
    std::sort(stats.settings.begin(), stats.settings.end(),
              [](const SettingStats& a, const SettingStats& b) {
                  // Settings are ordered by range, then list entry. Typed keys count as 1000, so
                  // they come after every entry and are ordered by their text.
                  const int ea = a.key.entry == KeySetting::typed ? 1000 : a.key.entry;
                  const int eb = b.key.entry == KeySetting::typed ? 1000 : b.key.entry;
                  return std::tie(a.range, ea, a.key.text) < std::tie(b.range, eb, b.key.text);
              });

    // A note needs a few answers before it can be called hard.
    for (const NoteStats& n : stats.notes) {
        // Fewer than three answers, or a difficulty of exactly 1.0, keeps a note off the hardest
        // list.
        if (n.answers >= 3 && n.difficulty > 1.0) {
            stats.hardest.push_back(n);
        }
    }
    // The hardest come first, with ties broken by more misses, and the list is cut to five below.
    std::stable_sort(stats.hardest.begin(), stats.hardest.end(),
                     [](const NoteStats& a, const NoteStats& b) {
                         if (a.difficulty != b.difficulty) {
                             return a.difficulty > b.difficulty;
                         }
                         return a.misses > b.misses;
                     });
    if (stats.hardest.size() > 5) {
        stats.hardest.resize(5);
    }
    return stats;
}

}  // namespace melvanda
