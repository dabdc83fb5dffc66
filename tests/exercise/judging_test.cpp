// Every answer that note selection can leave, judged against clicks on every key of the panel
// as its drawing recorded it, in each display mode.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <tuple>

#include "exercise/answer.h"
#include "exercise/note_selection.h"
#include "panel/panel.h"
#include "support/doubles.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

struct Answer {
    Clef clef;
    int currentNote;
    int accidental;
    auto operator<=>(const Answer&) const = default;
};

// Runs note selection over every position, roll and key text of every range.
std::set<Answer> everyProducibleAnswer() {
    std::vector<std::string_view> texts(KeyEntries.begin(), KeyEntries.end());
    std::set<Answer> answers;
    for (const Clef clef : {Clef::Treble, Clef::Bass}) {
        for (const int rangeSize : {9, 17}) {
            for (int position = lowestPosition(rangeSize); position <= highestPosition(rangeSize);
                 ++position) {
                for (int roll = -1; roll <= 1; ++roll) {
                    for (const std::string_view text : texts) {
                        // A note drawn again (off the keyboard) falls back on position 5.
                        ScriptedRandom random({positionRoll(position, rangeSize), signRoll(roll),
                                               positionRoll(5, rangeSize), signRoll(0)});
                        const NoteChoice choice = chooseNote(random, 100, rangeSize, clef, text);
                        answers.insert(
                            {clef, choice.answer.CurrentNote, choice.answer.NoteAccidental});
                    }
                }
            }
        }
    }
    return answers;
}

// The key that answers a note, written out from the keyboard's numbering: white key number
// n = 26 - position (treble) or 14 - position (bass); a sharp is the black key right of n, a flat
// the black key left of it.
ClickedKey answerKey(const Answer& a) {
    const int n = (a.clef == Clef::Treble ? 26 : 14) - a.currentNote;
    if (a.accidental == 0) {
        return {n, ClickedKey::noBlackKey};
    }
    return {0, a.accidental == 1 ? n : n - 1};
}

struct Click {
    double x, y;
    ClickedKey key;  // what the click must hit (whiteKey 0: not checked for a black key)
};

class Judging : public ::testing::TestWithParam<int> {
  protected:
    RecordingSurface picture;
    AnswerPanel panel{picture};
};

TEST_P(Judging, ExactlyTheExpectedKeyIsRight) {
    const int mode = GetParam();
    // Names-only keeps the edges of the keyboard drawn before it.
    panel.draw(static_cast<DisplayMode>(mode == 2 ? 0 : 2));
    panel.draw(static_cast<DisplayMode>(mode));
    const auto& left = panel.BlackKeyLeft;
    const auto& right = panel.BlackKeyRight;

    // White keys at their middle, below the black keys, and in the bands above and below them.
    std::vector<double> whiteYs{0.2, 0.0, 0.39};
    if (mode == 0) {
        whiteYs.push_back(-0.3);  // the empty strip below the keys
    } else {
        whiteYs.push_back(1.01);
        whiteYs.push_back(1.2);  // the note names
        whiteYs.push_back(1.45);
    }
    std::vector<Click> clicks;
    for (int w = 0; w < 29; ++w) {
        for (const double y : whiteYs) {
            clicks.push_back({w + 0.5, y, {w + 1, ClickedKey::noBlackKey}});
            clicks.push_back({w + 0.02, y, {w + 1, ClickedKey::noBlackKey}});
        }
    }
    clicks.push_back({29.05, 0.2, {30, ClickedKey::noBlackKey}});  // the right margin
    clicks.push_back({29.099, 0.1, {30, ClickedKey::noBlackKey}});
    // Black keys: centre and both edges (edges belong to the key), at the top, middle and the
    // bottom of the band; just beside them and just above or below the band a white key.
    int blackKeys = 0;
    for (int k = 0; k <= 28; ++k) {
        if (k % 7 == 2 || k % 7 == 6) {
            continue;
        }
        ++blackKeys;
        const double l = left[static_cast<std::size_t>(k)];
        const double r = right[static_cast<std::size_t>(k)];
        ASSERT_NEAR(r - l, 0.5, 1e-6) << k;
        for (const double y : {0.4, 0.7, 1.0}) {
            for (const double x : {l, (l + r) / 2, r}) {
                if (x < 29.1) {
                    clicks.push_back(
                        {x, y, {static_cast<int>(std::floor(static_cast<float>(x))) + 1, k + 1}});
                }
            }
        }
        for (const double y : {0.399, 1.001}) {
            const double x = (l + r) / 2;
            if (x < 29.1) {
                clicks.push_back(
                    {x, y, {static_cast<int>(std::floor(x)) + 1, ClickedKey::noBlackKey}});
            }
        }
        for (const double x : {l - 0.01, r + 0.01}) {
            if (x < 29.1) {
                clicks.push_back(
                    {x, 0.7, {static_cast<int>(std::floor(x)) + 1, ClickedKey::noBlackKey}});
            }
        }
    }
    EXPECT_EQ(blackKeys, 21) << "20 whole black keys and the top C sharp";

    // The clicks land where they are meant to.
    for (const Click& c : clicks) {
        const ClickedKey hit = hitTest(c.x, c.y, left, right);
        ASSERT_EQ(hit, c.key) << "x " << c.x << " y " << c.y << " gave white " << hit.whiteKey
                              << " black " << hit.blackKey;
    }

    const std::set<Answer> answers = everyProducibleAnswer();
    ASSERT_GT(answers.size(), 70U);
    for (const Answer& a : answers) {
        const NoteState expected{static_cast<std::int16_t>(a.currentNote),
                                 static_cast<std::int16_t>(a.accidental), 0};
        const ClickedKey key = answerKey(a);
        int rightClicks = 0;
        for (const Click& c : clicks) {
            const bool isRight = isRightAnswer(c.key, expected, a.clef);
            const bool shouldBe = a.accidental == 0 ? c.key == key : c.key.blackKey == key.blackKey;
            if (isRight != shouldBe) {
                ADD_FAILURE() << (a.clef == Clef::Treble ? "treble" : "bass") << " note "
                              << a.currentNote << " accidental " << a.accidental << ": click x "
                              << c.x << " y " << c.y << " judged " << (isRight ? "right" : "wrong");
            }
            rightClicks += isRight ? 1 : 0;
        }
        EXPECT_GT(rightClicks, 0) << "no click answers note " << a.currentNote << " accidental "
                                  << a.accidental;
    }
}

std::string modeName(const ::testing::TestParamInfo<int>& info) {
    const std::array<const char*, 3> names{"PianoOnly", "NamesOnly", "PianoAndNames"};
    return names[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, Judging, ::testing::Values(0, 1, 2), modeName);

TEST(JudgingSet, AnswersOutsideTheDrawnRangeAreIncluded) {
    const std::set<Answer> answers = everyProducibleAnswer();
    EXPECT_TRUE(answers.count({Clef::Bass, -4, 0})) << "E sharp at -3";
    EXPECT_TRUE(answers.count({Clef::Treble, -3, 1})) << "the top C sharp";
    EXPECT_FALSE(answers.count({Clef::Bass, 14, 0})) << "C flat below the keyboard";
    EXPECT_TRUE(answers.count({Clef::Bass, 13, 1}));
    EXPECT_TRUE(answers.count({Clef::Treble, 0, 0}));
}

// A note played on a MIDI keyboard or heard through the microphone is the panel's key of its
// pitch; with "Godta alla oktaver", the key of its name in the octave the staff asks for.
TEST(PlayedNote, AnswersAsTheKeyOfItsPitchOrOfItsNameInTheAskedOctave) {
    struct Row {
        Clef clef;
        NoteState expected;
        int played;
        bool anyOctave;
        int answers;  // the MIDI note of the key it answers as
        bool right;
    };
    const NoteState h{5, 0};       // treble: H2, MIDI 71; bass: D1, MIDI 50
    const NoteState cSharp{4, 1};  // treble: Ciss3, MIDI 73
    for (const Row& row : {
             Row{Clef::Treble, h, 71, false, 71, true},
             Row{Clef::Treble, h, 59, false, 59, false},
             Row{Clef::Treble, h, 59, true, 71, true},
             Row{Clef::Treble, h, 83, true, 71, true},
             Row{Clef::Treble, h, 35, true, 71, true},   // below the panel: still its name
             Row{Clef::Treble, h, 72, true, 72, false},  // another name: its own key
             Row{Clef::Treble, cSharp, 49, true, 73, true},
             Row{Clef::Bass, h, 74, true, 50, true},
         }) {
        SCOPED_TRACE(std::to_string(row.played) + (row.anyOctave ? " any octave" : ""));
        const ClickedKey key = keyOfPlayedNote(row.played, row.expected, row.clef, row.anyOctave);
        EXPECT_EQ(key, keyOfMidiNote(row.answers));
        EXPECT_EQ(isRightAnswer(key, row.expected, row.clef), row.right);
    }
}

}  // namespace
}  // namespace melvanda
