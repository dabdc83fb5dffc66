/*
 * Tests the answer-judging functions against hand-worked notes and against a sweep over every
 * clickable key, then the elapsed-time and result-text helpers. The small helpers build NoteState
 * and ClickedKey values, so each case reads as a staff position, an accidental and key numbers.
 * soundOf sends a key through soundEntryOf into the names table that makeKeySoundNames builds. The
 * Judging cases check that isRightAnswer, expectedKey and the key sounds agree in treble and bass.
 * The sweep checks that expectedKey picks the one right key for a natural and the right black key
 * for an accidental.
 */
#include "exercise/answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "exercise/note_selection.h"
#include "music/tables.h"

namespace melvanda {
namespace {

// A note at a staff position with an accidental of -1 (flat), 0 (natural) or 1 (sharp), as the
// cases below use them; the third field is left at zero.
NoteState note(int currentNote, int accidental) {
    return {static_cast<std::int16_t>(currentNote), static_cast<std::int16_t>(accidental), 0};
}

ClickedKey white(int whiteKey) {
    return {whiteKey, ClickedKey::noBlackKey};
}
// A black key is named by the white key to its left, while whiteKey holds the key under the click,
// so black(22, 22) and black(22, 23) are the same black key pressed over either of its neighbours.
ClickedKey black(int leftWhiteKey, int whiteKeyUnderClick) {
    return {whiteKeyUnderClick, leftWhiteKey};
}

std::string soundOf(const ClickedKey& key) {
    // The names table is built once and shared by every call.
    static const auto names = makeKeySoundNames();
    return names.at(static_cast<std::size_t>(soundEntryOf(key)));
}

TEST(Judging, TrebleNaturalOnTheMiddleLine) {
    // Position 5 is white key 21, the H of the one-line octave.
    EXPECT_TRUE(isRightAnswer(white(21), note(5, 0), Clef::Treble));
    EXPECT_EQ(soundOf(white(21)), "H2");
    EXPECT_FALSE(isRightAnswer(white(20), note(5, 0), Clef::Treble));
    EXPECT_FALSE(isRightAnswer(white(22), note(5, 0), Clef::Treble));
    // A black key over white key 21 is no answer to a natural.
    EXPECT_FALSE(isRightAnswer(black(20, 21), note(5, 0), Clef::Treble));
    EXPECT_EQ(expectedKey(note(5, 0), Clef::Treble), white(21));
}

TEST(Judging, TrebleSharpAndFlat) {
    // Sharp at 4: the black key right of white key 22, C sharp of the two-line octave.
    EXPECT_TRUE(isRightAnswer(black(22, 22), note(4, 1), Clef::Treble));
    // The white key under the click does not matter for a sharp; only the black key is judged.
    EXPECT_TRUE(isRightAnswer(black(22, 23), note(4, 1), Clef::Treble));
    EXPECT_EQ(soundOf(black(22, 22)), "Ciss3");
    EXPECT_FALSE(isRightAnswer(white(22), note(4, 1), Clef::Treble));
    EXPECT_FALSE(isRightAnswer(white(23), note(4, 1), Clef::Treble));
    EXPECT_FALSE(isRightAnswer(black(21, 22), note(4, 1), Clef::Treble));
    // Flat at 5: the black key right of white key 20, left of 21.
    EXPECT_TRUE(isRightAnswer(black(20, 20), note(5, -1), Clef::Treble));
    EXPECT_EQ(soundOf(black(20, 21)), "Aiss2");
    EXPECT_FALSE(isRightAnswer(white(21), note(5, -1), Clef::Treble));
    EXPECT_FALSE(isRightAnswer(white(20), note(5, -1), Clef::Treble));
    EXPECT_FALSE(isRightAnswer(black(21, 21), note(5, -1), Clef::Treble));
    EXPECT_EQ(expectedKey(note(4, 1), Clef::Treble).blackKey, 22);
    EXPECT_EQ(expectedKey(note(5, -1), Clef::Treble).blackKey, 20);
}

TEST(Judging, BassTopLineAndTheTopCSharp) {
    EXPECT_TRUE(isRightAnswer(white(13), note(1, 0), Clef::Bass));
    EXPECT_EQ(soundOf(white(13)), "A1");
    // The same position means a different key in another clef: position 1 is A on white key 13 in
    // bass but F on white key 25 in treble.
    EXPECT_FALSE(isRightAnswer(white(13), note(1, 0), Clef::Treble));
    EXPECT_TRUE(isRightAnswer(white(25), note(1, 0), Clef::Treble));
    EXPECT_EQ(soundOf(white(25)), "F3");
    // C sharp on the highest treble position: the black key right of the top C.
    EXPECT_TRUE(isRightAnswer(black(29, 29), note(-3, 1), Clef::Treble));
    EXPECT_EQ(soundOf(black(29, 29)), "Ciss4");
    EXPECT_EQ(soundOf(black(29, 30)), "Ciss4");
}

// White key 30 is the strip past the last key; for every note on the keyboard it is wrong, and it
// has no sound.
TEST(Judging, TheRightMarginIsAWrongAnswerWithoutASound) {
    for (const Clef clef : {Clef::Treble, Clef::Bass}) {
        for (int position = -4; position <= 14; ++position) {
            for (int accidental = -1; accidental <= 1; ++accidental) {
                if (answerOnKeyboard(note(position, accidental), clef)) {
                    EXPECT_FALSE(isRightAnswer(white(30), note(position, accidental), clef));
                }
            }
        }
    }
    EXPECT_EQ(soundOf(white(30)), "");
}

TEST(Judging, ExpectedKeyIsTheOnlyRightKey) {
    // Every key a click can give, against every answer note selection can leave.
    std::vector<ClickedKey> keys;
    // Every key a click can give: white keys 1 to 30, and each black key twice, pressed over its
    // left white key (k + 1) and over its right one (k + 2).
    for (int w = 1; w <= 30; ++w) {
        keys.push_back(white(w));
    }
    for (int k = 0; k <= 28; ++k) {
        if (hasBlackKeyRightOf(k)) {
            keys.push_back(black(k + 1, k + 1));
            keys.push_back(black(k + 1, k + 2));
        }
    }
    for (const Clef clef : {Clef::Treble, Clef::Bass}) {
        for (int position = -4; position <= 14; ++position) {
            for (int accidental = -1; accidental <= 1; ++accidental) {
                const NoteState expected = note(position, accidental);
                if (!answerOnKeyboard(expected, clef)) {
                    continue;
                }
                const ClickedKey answer = expectedKey(expected, clef);
                int right = 0;
                for (const ClickedKey& key : keys) {
                    const bool isRight = isRightAnswer(key, expected, clef);
                    // A natural needs the whole key to match. An accidental needs only the black
                    // key to match, because the white key under the click can be either neighbour.
                    const bool same =
                        accidental == 0 ? key == answer : key.blackKey == answer.blackKey;
                    EXPECT_EQ(isRight, same)
                        << "position " << position << " accidental " << accidental << " white "
                        << key.whiteKey << " black " << key.blackKey;
                    right += isRight ? 1 : 0;
                }
                // So a natural has exactly one right key, and a sharp or flat has two: the two
                // halves of its black key.
                EXPECT_EQ(right, accidental == 0 ? 1 : 2);
            }
        }
    }
}

TEST(ElapsedTime, PlainDifferenceAndAcrossMidnight) {
    EXPECT_FLOAT_EQ(static_cast<float>(elapsedSeconds(100.0F, 147.25F)), 47.25F);
    EXPECT_FLOAT_EQ(static_cast<float>(elapsedSeconds(500.5F, 500.5F)), 0.0F);
    // Started 10 s before midnight, ended 5.5 s after it.
    EXPECT_FLOAT_EQ(static_cast<float>(elapsedSeconds(86390.0F, 5.5F)), 15.5F);
    // The clock wraps at midnight: 86399.75 to 0.0 is 0.25 seconds.
    EXPECT_FLOAT_EQ(static_cast<float>(elapsedSeconds(86399.75F, 0.0F)), 0.25F);
    // An end time just before the start time must not give a negative elapsed time.
    EXPECT_GE(elapsedSeconds(86399.0F, 86398.0F), 0.0);
}

TEST(ResultText, TwoLinesWithTheSystemsDecimalSeparator) {
    EXPECT_EQ(resultText(3, 47.25, ","), "Antal fel = 3\nTid =47,25 sekunder");
    EXPECT_EQ(resultText(3, 47.25, "."), "Antal fel = 3\nTid =47.25 sekunder");
    EXPECT_EQ(resultText(0, 0.0, ","), "Antal fel = 0\nTid =0,00 sekunder");
    EXPECT_EQ(resultText(12, 5.5, ","), "Antal fel = 12\nTid =5,50 sekunder");
    // The time is rounded to two decimals: 1234.567 becomes 1234.57, and 0.004 below becomes 0.00.
    EXPECT_EQ(resultText(1, 1234.567, "."), "Antal fel = 1\nTid =1234.57 sekunder");
    EXPECT_EQ(resultText(70000, 86399.994, ","), "Antal fel = 70000\nTid =86399,99 sekunder");
    EXPECT_EQ(resultText(0, 0.004, ","), "Antal fel = 0\nTid =0,00 sekunder");
}

}  // namespace
}  // namespace melvanda
