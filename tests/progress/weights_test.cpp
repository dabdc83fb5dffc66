#include "progress/weights.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "exercise/answer.h"
#include "exercise/session.h"
#include "progress/store.h"
#include "support/doubles.h"

namespace melvanda {
namespace {

constexpr std::int64_t Day = 86'400'000;
constexpr std::int64_t Now = 100 * Day;

AnswerRecord answer(std::int64_t when, int range, int position, int alteration, bool right,
                    int timeMs) {
    AnswerRecord a;
    a.whenMs = when;
    a.range = static_cast<std::int8_t>(range);
    a.position = static_cast<std::int8_t>(position);
    a.alteration = static_cast<std::int8_t>(alteration);
    a.right = right;
    a.timeMs = timeMs;
    return a;
}

// `count` answers of one note, a minute apart, ending `ago` before now.
void add(std::vector<AnswerRecord>& history, int count, int range, int position, int alteration,
         bool right, int timeMs, std::int64_t ago = Day) {
    for (int i = 0; i < count; ++i) {
        history.push_back(
            answer(Now - ago - (count - i) * 60'000, range, position, alteration, right, timeMs));
    }
}

TEST(NoteWeights, GrowWithRecentErrorsAndSlownessAndComeBackWhenAnsweredWell) {
    std::vector<AnswerRecord> h;
    add(h, 3, 2, 7, 0, false, 1000, 40 * Day);  // too long ago
    add(h, 20, 2, 5, 0, true, 1000, 3 * Day);   // the pupil's typical second
    add(h, 6, 3, 8, 0, false, 1000, 3 * Day);   // the other clef
    add(h, 6, 2, 1, 0, false, 1000, 2 * Day);
    add(h, 4, 2, 3, 0, false, 1000, 2 * Day);  // missed, then answered well six times
    add(h, 3, 2, 1, 0, true, 1000);            // the last six of F: half wrong
    add(h, 6, 2, 2, 0, true, 2000);            // twice the typical time
    add(h, 6, 2, 3, 0, true, 800);
    add(h, 6, 2, 4, 0, false, 1000);
    add(h, 6, 2, 6, 0, false, 5000);  // as hard as a note can be
    add(h, 6, 2, 9, 1, false, 1000);  // a sharp: not asked in C major
    std::sort(h.begin(), h.end(),
              [](const AnswerRecord& a, const AnswerRecord& b) { return a.whenMs < b.whenMs; });
    struct Case {
        std::string_view key;
        int position, alteration;
        double weight;
    };
    for (const Case& c : std::vector<Case>{{"C-dur  A-moll", 1, 0, 4.0},
                                           {"C-dur  A-moll", 2, 0, 3.0},
                                           {"C-dur  A-moll", 3, 0, 1.0},
                                           {"C-dur  A-moll", 4, 0, 7.0},
                                           {"C-dur  A-moll", 5, 0, 1.0},
                                           {"C-dur  A-moll", 6, 0, 8.0},
                                           {"C-dur  A-moll", 7, 0, 1.0},
                                           {"C-dur  A-moll", 8, 0, 1.0},
                                           {"C-dur  A-moll", 9, 1, 1.0},
                                           {"Tillfälliga förtecken", 9, 1, 7.0},
                                           {"Tillfälliga förtecken", 9, -1, 1.0}}) {
        const NoteWeights w = noteWeights(h, Now, Clef::Treble, LargeRangeSize, c.key);
        EXPECT_DOUBLE_EQ(w.of(c.position, c.alteration), c.weight)
            << c.key << " position " << c.position << " alteration " << c.alteration;
    }
}

TEST(NoteWeights, WeightedChoiceKeepsEveryRuleAndDrawsByWeight) {
    struct Range {
        Clef clef;
        int size;
    };
    const std::vector<std::string_view> keys{"C-dur  A-moll",          "G-dur  E-moll  (1 #)",
                                             "F#-dur  D#-moll  (6 #)", "Gb-dur  Eb-moll  (6 b)",
                                             "Tillfälliga förtecken",  "xyz"};
    NoteWeights weights;
    for (int p = -3; p <= 13; ++p) {
        for (int a = -1; a <= 1; ++a) {
            weights.set(p, a, 1 + (p * 7 + a * 3 + 30) % 5);
        }
    }
    constexpr int Draws = 4000;
    for (const Range range : {Range{Clef::Treble, 9}, Range{Clef::Bass, 9}, Range{Clef::Treble, 17},
                              Range{Clef::Bass, 17}}) {
        for (const std::string_view keyText : keys) {
            const Key key = keyFromText(keyText);
            const bool randomMode = key.kind == KeyKind::RandomAccidentals;
            SCOPED_TRACE(std::string(keyText) + " range " + std::to_string(range.size));
            const int previous = 5;
            // Each note the rules allow, with its normal share times its weight.
            std::map<std::pair<int, int>, double> expected;
            double total = 0;
            for (int p = lowestPosition(range.size); p <= highestPosition(range.size); ++p) {
                const char letter = letterOfPosition(p, range.clef);
                const bool inKey = key.letters.find(letter) != std::string_view::npos;
                for (int variant = -1; variant <= 1; ++variant) {
                    // Off the keyboard, the plain choice draws again, here position 6.
                    ScriptedRandom plain({positionRoll(p, range.size), signRoll(variant),
                                          positionRoll(6, range.size), signRoll(0)});
                    const NoteChoice c = chooseNote(plain, 100, range.size, range.clef, keyText);
                    if (p == previous || plain.drawn != 2) {
                        continue;  // the no-repeat rule, or off the keyboard
                    }
                    const int alteration = randomMode              ? variant
                                           : inKey && variant != 1 ? key.accidental()
                                                                   : 0;
                    const double share = 1.0 / 3;  // per sign roll
                    expected[{c.drawnPosition, alteration}] += share * weights.of(p, alteration);
                    total += share * weights.of(p, alteration);
                }
            }
            std::map<std::pair<int, int>, int> seen;
            for (int i = 0; i < Draws; ++i) {
                ScriptedRandom random({(i + 0.5) / Draws});
                const NoteChoice c =
                    chooseNote(random, previous, range.size, range.clef, keyText, &weights);
                ASSERT_EQ(random.drawn, 1U);
                ASSERT_NE(c.drawnPosition, previous);
                ASSERT_TRUE(answerOnKeyboard(c.answer, range.clef));
                const char letter = letterOfPosition(c.drawnPosition, range.clef);
                const bool inKey = key.letters.find(letter) != std::string_view::npos;
                ASSERT_TRUE(randomMode || (c.drawnAccidental == 0 && (inKey || !c.naturalSign)));
                const int alteration = c.naturalSign ? 0
                                       : randomMode  ? c.drawnAccidental
                                       : inKey       ? key.accidental()
                                                     : 0;
                // The same note and answer as the plain choice gives for it.
                const int variant = randomMode ? alteration : c.naturalSign ? 1 : 0;
                ScriptedRandom plain(
                    {positionRoll(c.drawnPosition, range.size), signRoll(variant)});
                const NoteChoice same = chooseNote(plain, 100, range.size, range.clef, keyText);
                ASSERT_EQ(same.answer.CurrentNote, c.answer.CurrentNote);
                ASSERT_EQ(same.answer.NoteAccidental, c.answer.NoteAccidental);
                ASSERT_EQ(same.naturalSign, c.naturalSign);
                ASSERT_EQ(same.drawnAccidental, c.drawnAccidental);
                ++seen[{c.drawnPosition, alteration}];
            }
            ASSERT_EQ(seen.size(), expected.size());
            for (const auto& [note, weight] : expected) {
                EXPECT_NEAR(seen[note], weight / total * Draws, 1.0)
                    << "position " << note.first << " alteration " << note.second;
            }
        }
    }
}

// A set of one's own weighs each of its notes by the answers in the clef of the note's staff,
// whatever was practised then; the grand staff's lower staff by the bass clef's.
TEST(NoteWeights, ASetWeighsEachStaffByItsOwnClef) {
    const NoteSet set = presetSet(LandmarksPreset, ClefChoice::Grand);
    MemoryStore store;
    std::int64_t when = Now - Day;
    const auto keep = [&](Clef clef, int range, int position, bool right) {
        for (int i = 0; i < 4; ++i) {
            AnswerRecord a = answer(when += 60'000, range, position, 0, right, 1000);
            a.clef = clef;
            store.append(a);
        }
    };
    keep(Clef::Treble, 2, 7, false);           // the treble G from a range, missed
    keep(Clef::Bass, OwnSetRange, 3, false);   // the bass F from a set, missed
    keep(Clef::Alto, OwnSetRange, 3, true);    // the alto clef's, later: another clef's
    keep(Clef::Treble, OwnSetRange, 3, true);  // treble E: not in the set
    const NoteWeights w = noteWeights(store, Now, set, "C-dur  A-moll");
    EXPECT_DOUBLE_EQ(w.of(0, 7, 0), 7.0);  // all missed, at the typical time
    EXPECT_DOUBLE_EQ(w.of(1, 3, 0), 7.0);
    EXPECT_DOUBLE_EQ(w.of(0, 3, 0), 1.0);
    EXPECT_DOUBLE_EQ(w.of(1, 9, 0), 1.0);  // the bass G: no answers
}

}  // namespace
}  // namespace melvanda
