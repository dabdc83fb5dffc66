/*
 * Tests summarise, the panel's note names and the CSV export on answers built in a MemoryStore.
 * answer makes a range-2 record at a given UTC time and staff position and derives its MIDI note
 * from the note it names. Each test then varies the time, correctness, answer time, key setting,
 * clef or set. summarise gets a fixed now and a local offset of 60 minutes, so days are counted in
 * local time. The last two tests fix writeCsv's output byte for byte and how csvRow quotes typed
 * key text.
 */
#include "progress/statistics.h"

#include <gtest/gtest.h>

#include "panel/panel.h"
#include "progress/csv.h"
#include "progress/store.h"

namespace melvanda {
namespace {

// These are the milliseconds in a day and in an hour. Today is a day number counted from the Unix
// epoch, and Now is 10:00 UTC on that day.
constexpr std::int64_t Day = 86'400'000;
constexpr std::int64_t Hour = 3'600'000;
constexpr std::int64_t Today = 20000;  // 4 October 2024
constexpr int Offset = 60;             // Central European Time, minutes east of UTC
constexpr std::int64_t Now = Today * Day + 10 * Hour;

AnswerRecord answer(std::int64_t when, int position, bool right, int timeMs, KeySetting key = {}) {
    AnswerRecord a;
    a.whenMs = when;
    a.range = 2;
    a.position = static_cast<std::int8_t>(position);
    // midi is set only after position, because the note it is derived from depends on the range
    // and position just stored.
    a.midi = static_cast<std::int8_t>(midiOf(a.note()));
    a.right = right;
    a.timeMs = timeMs;
    a.key = std::move(key);
    return a;
}

TEST(Statistics, PeriodsCountLocalDays) {
    MemoryStore store;
    // UTC times; an hour east of UTC, 23:30 is already the next day.
    for (const auto& [when, right, ms] : std::vector<std::tuple<std::int64_t, bool, int>>{
             {Today * Day + Hour / 2, true, 1000},                     // today 01:30
             {(Today - 1) * Day + 23 * Hour + Hour / 2, false, 3000},  // today 00:30
             {(Today - 1) * Day + 22 * Hour + Hour / 2, true, 500},    // yesterday 23:30
             {(Today - 6) * Day + 12 * Hour, true, 700},
             {(Today - 7) * Day + 23 * Hour + Hour / 2, true, 900},  // six days ago 00:30
             {(Today - 7) * Day + 12 * Hour, false, 4000},
             {(Today - 29) * Day + 12 * Hour, true, 800},
             {(Today - 30) * Day + 12 * Hour, true, 600}}) {
        // Every answer is at position 3, so only the time, correctness and answer time differ
        // between them.
        store.append(answer(when, 3, right, ms));
    }
    struct Case {
        Period period;
        int answers, misses, medianMs;
        std::int64_t firstDay;
        std::vector<std::int64_t> days;
    };
    // The medians work out as follows. Today's 1000 and 3000 give 2000. The week's 500, 700, 900,
    // 1000 and 3000 give 900. The month adds 800 and 4000 and still gives 900. All eight give the
    // mean of 800 and 900, which is 850. The week starts six local days back, so the 23:30 UTC
    // answer seven days back counts, but the noon one there, a miss, does not.
    for (const Case& c :
         std::vector<Case>{{Period::Today, 2, 1, 2000, Today, {Today}},
                           {Period::LastWeek, 5, 1, 900, Today - 6, {Today - 6, Today - 1, Today}},
                           {Period::LastMonth,
                            7,
                            2,
                            900,
                            Today - 29,
                            {Today - 29, Today - 7, Today - 6, Today - 1, Today}},
                           {Period::All,
                            8,
                            2,
                            850,
                            Today - 30,
                            {Today - 30, Today - 29, Today - 7, Today - 6, Today - 1, Today}}}) {
        // The last argument, 2, selects range 2, the range answer() records. days lists only days
        // that have answers, earliest first.
        const Statistics s = summarise(store, c.period, Now, Offset, 2);
        SCOPED_TRACE(std::string(periodName(c.period)));
        EXPECT_EQ(s.answers, c.answers);
        EXPECT_EQ(s.misses, c.misses);
        EXPECT_EQ(s.medianMs, c.medianMs);
        EXPECT_EQ(s.firstDay, c.firstDay);
        EXPECT_EQ(s.lastDay, Today);
        std::vector<std::int64_t> days;
        for (const DayStats& d : s.days) {
            days.push_back(d.day);
        }
        EXPECT_EQ(days, c.days);
    }
    const Statistics today = summarise(store, Period::Today, Now, Offset, 2);
    ASSERT_EQ(today.days.size(), 1U);
    // Of today's two answers, the one at 01:30 is right and the 00:30 one is wrong.
    EXPECT_EQ(today.days[0].right, 1);
    EXPECT_EQ(today.days[0].medianMs, 2000);
    // The bass clef's notes are another clef's: none of these.
    EXPECT_TRUE(summarise(store, Period::All, Now, Offset, 3).notes.empty());
    EXPECT_EQ(dateOfDay(Today).day, 4);
    EXPECT_EQ(dateOfDay(19782).month, 2);  // 29 February 2024
    EXPECT_EQ(dateOfDay(19782).day, 29);
}

TEST(Statistics, NotesSettingsAndTheHardestNamedAsThePanelNamesThem) {
    MemoryStore store;
    const KeySetting typed{KeySetting::typed, "g-dur"};
    // In each run the first `wrong` answers are the wrong ones. Each answer comes one millisecond
    // after the last, starting an hour before now.
    auto add = [&](int position, int alteration, int right, int wrong, int ms, KeySetting key) {
        for (int i = 0; i < right + wrong; ++i) {
            AnswerRecord a = answer(Now - Hour + i, position, i >= wrong, ms, key);
            a.alteration = static_cast<std::int8_t>(alteration);
            a.midi = static_cast<std::int8_t>(midiOf(a.note()));
            store.append(a);
        }
    };
    add(5, 0, 20, 0, 1000, {});     // H2, typical
    add(8, 1, 2, 2, 1000, {});      // F sharp: half wrong
    add(4, -1, 3, 0, 4000, typed);  // C flat, slow
    add(2, 1, 1, 1, 1000, typed);   // too few answers to be called hard
    add(1, 0, 3, 0, 900, typed);    // easy
    const Statistics s = summarise(store, Period::All, Now, Offset, 2);
    // Only two notes count as hard. The slow C flat ranks first with difficulty 7, then the
    // half-wrong F sharp with 4. The two-answer run and the fast runs stay out.
    ASSERT_EQ(s.hardest.size(), 2U);
    EXPECT_EQ(panelNameOf(s.hardest[0].note), "H2 (noterad Cess3)");
    EXPECT_DOUBLE_EQ(s.hardest[0].difficulty, 7.0);  // four times the typical second
    EXPECT_EQ(s.hardest[0].medianMs, 4000);
    EXPECT_EQ(panelNameOf(s.hardest[1].note), "Fiss2");
    EXPECT_DOUBLE_EQ(s.hardest[1].difficulty, 4.0);  // half wrong
    ASSERT_EQ(s.notes.size(), 5U);
    EXPECT_EQ(s.notes.front().note.position, 8);  // lowest pitch first
    ASSERT_EQ(s.settings.size(), 2U);
    // The empty key setting gets 20 + 4 = 24 answers. The typed one gets 3 + 2 + 3 = 8, and its
    // single miss comes from the two-answer run.
    EXPECT_EQ(s.settings[0].answers, 24);
    EXPECT_EQ(s.settings[1].key, typed);
    EXPECT_EQ(s.settings[1].answers, 8);
    EXPECT_EQ(s.settings[1].misses, 1);
    // The keyboard counts by pitch: C flat is H's key.
    int hKey = 0;
    for (const KeyStats& k : s.keys) {
        hKey += k.midi == 71 ? k.answers : 0;
    }
    // The 20 answers at H plus the three C flats, whose MIDI note is also 71, make 23.
    EXPECT_EQ(hKey, 23);
    // Names follow the sounding pitch, with the written spelling in parentheses where the two
    // differ.
    for (const auto& [note, name] : std::vector<std::pair<StaffNote, std::string>>{
             {{Clef::Treble, 2, 1}, "F3 (noterad Eiss3)"},
             {{Clef::Bass, 0, -1}, "Aiss1 (noterad B1)"},
             {{Clef::Bass, 13, 0}, "C0"},
             {{Clef::Treble, -3, 1}, "Ciss4"}}) {
        EXPECT_EQ(panelNameOf(note), name);
    }
}

TEST(Statistics, OfTheClefRangeAndKeyChosenOrOfEveryKey) {
    MemoryStore store;
    std::int64_t when = Now - Hour;
    // Runs of answers of one setting, each but one ended by its exercise's result.
    auto run = [&](int range, KeySetting key, int answers, int wrong, int position, int alteration,
                   bool finished, std::uint64_t set = 0, Clef clef = Clef::Treble) {
        for (int i = 0; i < answers; ++i) {
            AnswerRecord a = answer(++when, position, i >= wrong, 1000, key);
            a.range = static_cast<std::int8_t>(range);
            a.set = set;
            a.clef = clef;
            a.alteration = static_cast<std::int8_t>(alteration);
            a.midi = static_cast<std::int8_t>(midiOf(a.note()));
            store.append(a);
        }
        if (finished) {
            store.append(ExerciseRecord{++when, answers, wrong, 9000});
        }
    };
    const std::string c = std::string(KeyEntries[0]), g = std::string(KeyEntries[1]);
    const std::string aFlat = std::string(KeyEntries[10]);
    run(2, keySettingOf(c), 6, 1, 5, 0, true);
    run(2, {KeySetting::typed, "G-dur"}, 4, 2, 8, 1, true);  // G major, typed
    // This run is not finished, so the G choice counts its three answers but no exercise for it.
    run(2, keySettingOf(g), 3, 0, 8, 1, false);
    run(0, keySettingOf(c), 5, 0, 5, 0, true);
    run(3, keySettingOf(c), 7, 0, 5, 0, true);
    run(2, keySettingOf(aFlat), 4, 3, 6, -1, true);  // A flat
    // Two sets of one's own, each told apart by its code: the alto clef's C below the staff.
    run(-1, keySettingOf(c), 5, 2, 12, 0, true, 1001, Clef::Alto);
    run(-1, keySettingOf(c), 3, 0, 4, 0, true, 1002, Clef::Tenor);
    // Views, not strings: GCC 12 at -O3 takes an array of strings' clean-up for a read of
    // uninitialised ones.
    struct Case {
        int range;
        std::string_view key;
        bool allKeys;
        std::uint64_t set;
        int answers, misses, exercises;
        std::string_view hardest;
    };
    // The G case gathers the typed G-dur run and the listed G run: 4 + 3 = 7 answers, 2 misses and
    // one exercise. All keys at range 2 adds the C and A flat runs: 6 + 4 + 3 + 4 = 17 answers, 1
    // + 2 + 0 + 3 = 6 misses and three exercises. Runs without a miss have no hardest note.
    const Case cases[] = {{2, c, false, 0, 6, 1, 1, "H2"},       {2, g, false, 0, 7, 2, 1, "Fiss2"},
                          {2, aFlat, false, 0, 4, 3, 1, "Ass2"}, {2, c, true, 0, 17, 6, 3, "Ass2"},
                          {0, c, false, 0, 5, 0, 1, ""},         {3, c, false, 0, 7, 0, 1, ""},
                          {-1, c, false, 1001, 5, 2, 1, "C1"},   {-1, c, false, 1002, 3, 0, 1, ""}};
    for (const Case& k : cases) {
        // The set field picks out the runs recorded with that code. With set 0 and range 2, the
        // alto and tenor runs stay out.
        const StatisticsChoice choice{k.range, std::string(k.key), k.allKeys, k.set};
        SCOPED_TRACE(std::to_string(k.range) + " " + choice.keyText);
        const Statistics s = summarise(store, Period::All, Now, Offset, choice);
        EXPECT_EQ(s.answers, k.answers);
        EXPECT_EQ(s.misses, k.misses);
        EXPECT_EQ(s.exercises, k.exercises);
        ASSERT_EQ(s.days.size(), 1U);
        EXPECT_EQ(s.days[0].answers, k.answers);
        int noted = 0;
        for (const NoteStats& n : s.notes) {
            noted += n.answers;
        }
        EXPECT_EQ(noted, k.answers);
        EXPECT_EQ(s.hardest.empty() ? "" : spelledNameOf(s.hardest[0].note), k.hardest);
        EXPECT_EQ(s.settings.size(), 7U);  // every setting's, whatever the choice
    }
    // The G case's count shows a typed key joining a listed one that sameKey matches. Two
    // different listed entries do not match.
    EXPECT_TRUE(sameKey("G-dur", g));
    EXPECT_FALSE(sameKey(g, std::string(KeyEntries.back())));
}

TEST(Statistics, ASetsAnswersAloneAreCounted) {
    // Its range, -1, is where the last setting's begins before any answer has been read.
    MemoryStore store;
    AnswerRecord a = answer(Now - Hour, 12, true, 1000, keySettingOf(KeyEntries[0]));
    a.range = -1;
    a.set = 7;
    a.clef = Clef::Alto;
    store.append(a);
    // The choice gives range -1, the first key entry, one key only and set 7, which matches the
    // single record.
    const Statistics s =
        summarise(store, Period::All, Now, Offset, {-1, std::string(KeyEntries[0]), false, 7});
    EXPECT_EQ(s.answers, 1);
    ASSERT_EQ(s.notes.size(), 1U);
    EXPECT_EQ(s.notes[0].note.clef, Clef::Alto);
}

TEST(Statistics, CsvHasAHeaderAndOneRowPerAnswer) {
    MemoryStore store;
    AnswerRecord a = answer(1796751903125, 8, false, 1234, {KeySetting::typed, "G-dur; \"typ\""});
    a.alteration = 1;
    a.midi = static_cast<std::int8_t>(midiOf(a.note()));
    a.sign = DrawnSign::Sharp;
    a.answered = static_cast<std::int8_t>(soundEntryOf(keyOfMidiNote(65)));
    a.source = AnswerSource::Midi;
    store.append(a);
    // Time 0 gives the epoch timestamp. b is right and has no answered key, so that column is left
    // blank in its row.
    AnswerRecord b = answer(0, -2, true, 800, {RandomAccidentalsEntry, {}});
    b.answered = -1;
    store.append(b);
    AnswerRecord chord = b;  // its lowest note H3, the bass of G-dur's first inversion
    chord.stackKind = static_cast<std::int8_t>(StackKind::MajorTriad);
    chord.stackRoot = 25;
    chord.stackInversion = 1;
    store.append(chord);
    std::string csv;
    // writeCsv hands out the text in pieces, and joining them gives the whole file.
    writeCsv(store, [&](std::string_view piece) { csv += piece; });
    // The text starts with a UTF-8 byte order mark and ends every row with CRLF. Rows are not in
    // append order: the two at time 0 come before a. Key text holding ';' or '"' is quoted, with
    // inner quotes doubled.
    EXPECT_EQ(csv,
              "\xEF\xBB\xBFtid;klav och omfång;tonart;notposition;förtecken;ton;midi-ton;"
              "svarad tangent;rätt;svarstid (ms);svarssätt;övning;intervall eller ackord;toner\r\n"
              "1970-01-01T00:00:00.000Z;Diskant, Stort omfång (A - C);Tillfälliga förtecken;"
              "-2;;H3;83;;ja;800;mus;enstaka toner;;\r\n"
              "1970-01-01T00:00:00.000Z;Diskant, Stort omfång (A - C);Tillfälliga förtecken;"
              "-2;;H3;83;;ja;800;mus;treklang;G-dur, första omvändningen;H3 D4 G4\r\n"
              "2026-12-08T17:45:03.125Z;Diskant, Stort omfång (A - C);"
              "\"G-dur; \"\"typ\"\"\";8;#;Fiss2;66;F2;nej;1234;MIDI;enstaka toner;;\r\n");
}

// Typed key text that starts with =, @, +, -, a tab or a carriage return is written inside quotes
// with a leading apostrophe. An = later in the text is left as it is.
TEST(Statistics, CsvShowsTypedFormulasAsText) {
    for (const auto& [typed, cell] : std::vector<std::pair<std::string, std::string>>{
             {"=1+2", "\"'=1+2\""},
             {"=HYPERLINK(\"http://x.se\";\"G-dur\")",
              "\"'=HYPERLINK(\"\"http://x.se\"\";\"\"G-dur\"\")\""},
             {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
             {"+46 70 123", "\"'+46 70 123\""},
             {"-2+3", "\"'-2+3\""},
             {"\tG-dur", "\"'\tG-dur\""},
             {"\rG-dur", "\"'\rG-dur\""},
             {"G-dur=1", "G-dur=1"}}) {
        const std::string row = csvRow(answer(0, 5, true, 800, {KeySetting::typed, typed}));
        // The key is the third field, so the substring starts after the second ';' and covers the
        // expected cell plus its closing separator.
        EXPECT_EQ(row.substr(row.find(';', row.find(';') + 1) + 1, cell.size() + 1), cell + ";")
            << typed;
    }
}

}  // namespace
}  // namespace melvanda
