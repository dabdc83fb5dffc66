#pragma once

// The pupil's progress summed up from the kept answers, the same for every front end: per note,
// per key of the keyboard, per day and per setting, over a period counted in local days, of the
// clef, range and key the statistics window shows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progress/records.h"

namespace melvanda {

class ProgressStore;

enum class Period { Today, LastWeek, LastMonth, All };
inline constexpr std::array<Period, 4> Periods{Period::Today, Period::LastWeek, Period::LastMonth,
                                               Period::All};
// "I dag", "Senaste 7 dagarna", "Senaste 30 dagarna", "Hela tiden".
std::string_view periodName(Period period);

inline constexpr std::int64_t MsPerDay = 86'400'000;

// The local day of a UTC time, counted from 1 January 1970, for a place `utcOffsetMinutes`
// east of UTC.
std::int64_t localDay(std::int64_t utcMs, int utcOffsetMinutes);
struct CivilDate {
    int year = 1970, month = 1, day = 1;
};
// The calendar date of a day counted from 1 January 1970.
CivilDate dateOfDay(std::int64_t day);

// The first UTC millisecond of the period that ends now: today, the last 7 or 30 local days with
// today, or everything.
std::int64_t periodStartMs(Period period, std::int64_t nowMs, int utcOffsetMinutes);

// How hard a note is, 1 for a note never missed and answered no slower than the pupil's
// typical time, up to 8: six times its share of wrong answers plus twice how much slower than
// typical it is (1.5 times typical adds 1), on top of 1. The statistics rank the hardest notes
// by it and the practice of hard notes draws them by it.
double difficultyOf(int answers, int misses, int medianMs, int typicalMs);
inline constexpr double MaxDifficulty = 8.0;

struct NoteStats {
    StaffNote note;
    int answers = 0;
    int misses = 0;
    int medianMs = 0;
    double difficulty = 1.0;
    double missShare() const { return answers ? double(misses) / answers : 0.0; }
};

struct KeyStats {
    int midi = 0;
    int answers = 0;
    int misses = 0;
    int medianMs = 0;
    double missShare() const { return answers ? double(misses) / answers : 0.0; }
};

// The answers to one kind of stack (an interval, a triad's or a seventh chord's kind).
struct KindStats {
    StackKind kind = StackKind::MajorThird;
    int answers = 0;
    int misses = 0;
    int medianMs = 0;
    double missShare() const { return answers ? double(misses) / answers : 0.0; }
};

struct DayStats {
    std::int64_t day = 0;  // local day, see localDay
    int answers = 0;
    int right = 0;
    int medianMs = 0;
};

// What the statistics window shows: the answers of one clef and range, in the key chosen in the
// main window or in any key.
struct StatisticsChoice {
    int range = 0;          // the clef-and-range button, or -1 while a set of one's own is in use
    std::string keyText;    // the main window's key text
    bool allKeys = false;   // "alla tonarter"
    std::uint64_t set = 0;  // the set of one's own in use (NoteSet::code), else 0
};
// The captions of the statistics window's choices in every front end: of the period, and of
// every key beside it.
// The statistics window's title and close button, and the caption of its choice of period.
inline constexpr std::string_view StatisticsTitle = "Statistik";
inline constexpr std::string_view StatisticsCloseCaption = "Stäng";
inline constexpr std::string_view PeriodChoiceCaption = "Visa:";
inline constexpr std::string_view AllKeysCaption = "alla tonarter";

// Whether two key texts are one key: the same signature, or both random accidentals. A key typed
// as "G-dur" is the list's G major.
bool sameKey(std::string_view keyText, std::string_view otherKeyText);

struct SettingStats {
    int range = 0;
    KeySetting key;
    int answers = 0;
    int misses = 0;
    int medianMs = 0;
};

// Everything but `settings` counts the answers of the choice only.
struct Statistics {
    // The set of one's own the answers are of (NoteSet::code), or 0 for a clef-and-range
    // button's.
    std::uint64_t set = 0;
    Period period = Period::All;
    int range = 0;             // the clef and range the answers are of
    bool allKeys = false;      // of every key, or of the key of the text the picture is drawn with
    bool onlyThisRun = false;  // the answers of earlier runs could not be read
    std::int64_t firstDay = 0, lastDay = 0;  // the period's local days (All: from the first answer)
    int answers = 0;
    int misses = 0;
    int medianMs = 0;
    int exercises = 0;                   // those whose last answer is of the choice
    std::vector<NoteStats> notes;        // the notes read alone with answers, low to high
    std::vector<KeyStats> keys;          // their answers by the pitch asked, low to high
    std::vector<KindStats> kinds;        // the kinds of stack with answers, as StackKind orders
    std::vector<KindStats> missedKinds;  // up to five of them most often missed, the most first
    std::vector<DayStats> days;          // the days with answers, in order
    std::vector<SettingStats> settings;  // every setting's, by range, then key list order, then
                                         // typed text
    std::vector<NoteStats> hardest;      // up to five notes, hardest first
};

// Sums up the answers of `period` as it stands at `nowMs`.
Statistics summarise(const ProgressStore& store, Period period, std::int64_t nowMs,
                     int utcOffsetMinutes, const StatisticsChoice& choice);
// The same for every key of the clef and range `range`.
Statistics summarise(const ProgressStore& store, Period period, std::int64_t nowMs,
                     int utcOffsetMinutes, int range);

// The median of some times in milliseconds, 0 for none; reorders them.
int medianOf(std::vector<std::int32_t>& times);

}  // namespace melvanda
