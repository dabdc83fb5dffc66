/*
 * Tests note selection. chooseNote draws a staff position and then one more number for the sign
 * from a scripted random source, and it turns the key text into the answer the player must give.
 * Rita_Not also draws that note on a staff and stores the answer in the caller's NoteState. The
 * checks cover the reachable positions of both ranges, the rule against repeating the previous
 * answer's position, key signatures with the natural-sign roll, random accidentals with E sharp, H
 * sharp, C flat and F flat answered by white keys, and redrawing answers that fall off the
 * keyboard.
 */
#include "exercise/note_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "services/random.h"
#include "staff/staff.h"
#include "support/doubles.h"
#include "support/recording_surface.h"

namespace melvanda {

// Comparison and printing for the checks; the program itself never compares answers whole.
inline bool operator==(const NoteState& a, const NoteState& b) {
    // All three fields count, so a comparison of answers also checks the letter the answer is
    // named by.
    return a.CurrentNote == b.CurrentNote && a.NoteAccidental == b.NoteAccidental &&
           a.NoteName == b.NoteName;
}
// A NoteName of 0 prints as the character '0', so an unset letter stays visible in failure
// messages.
inline void PrintTo(const NoteState& s, std::ostream* out) {
    *out << "{CurrentNote " << s.CurrentNote << ", NoteAccidental " << s.NoteAccidental
         << ", NoteName " << (s.NoteName ? s.NoteName : '0') << "}";
}

namespace {

struct Range {
    Clef clef;
    int rangeSize;
    const char* name;
};
// Small ranges cover positions 1..9 and large ones -3..13 in both clefs, as positionsOf and the
// tests below assume.
constexpr std::array<Range, 4> Ranges{{
    {Clef::Treble, 9, "treble small"},
    {Clef::Bass, 9, "bass small"},
    {Clef::Treble, 17, "treble large"},
    {Clef::Bass, 17, "bass large"},
}};

// Letters of positions -3..13.
char letterAt(int position, Clef clef) {
    // Indexed by position + 3, so position -3 is the first letter and the letters run downwards as
    // the position grows; e.g. treble position 1 is index 4, F, and bass position 13 is index 16,
    // C.
    const std::string_view treble = "CHAGFEDCHAGFEDCHA";
    const std::string_view bass = "EDCHAGFEDCHAGFEDC";
    return (clef == Clef::Treble ? treble : bass)[static_cast<std::size_t>(position + 3)];
}

std::vector<int> positionsOf(int rangeSize) {
    std::vector<int> positions;
    // Only a size of 17 gives the large span -3..13; every other size gives 1..9.
    for (int p = rangeSize == 17 ? -3 : 1; p <= (rangeSize == 17 ? 13 : 9); ++p) {
        positions.push_back(p);
    }
    return positions;
}

// The keys with their affected letters, written out independently of the program's tables.
struct KeyCase {
    std::string_view text;
    std::string_view letters;
    int accidental;
};
// Sharp keys add F, C, G, D, A, E in turn and flat keys H, E, A, D, G, C; the key signature test
// reads these letters to decide which positions a key affects.
constexpr std::array<KeyCase, 12> KeyCases{{
    {"G-dur  E-moll  (1 #)", "F", 1},
    {"D-dur  H-moll  (2 #)", "FC", 1},
    {"A-dur  F#-moll  (3 #)", "FCG", 1},
    {"E-dur  C#-moll  (4 #)", "FCGD", 1},
    {"H-dur  G#-moll  (5 #)", "FCGDA", 1},
    {"F#-dur  D#-moll  (6 #)", "FCGDAE", 1},
    {"F-dur  D-moll  (1 b)", "H", -1},
    {"B-dur  G-moll  (2 b)", "HE", -1},
    {"Eb-dur  C-moll  (3 b)", "HEA", -1},
    {"Ab-dur  F-moll  (4 b)", "HEAD", -1},
    {"Db-dur  B-moll  (5 b)", "HEADG", -1},
    {"Gb-dur  Eb-moll  (6 b)", "HEADGC", -1},
}};

// The tests also expect "Tillf" and "Tillfxyz" to select this mode, but not the same text with a
// leading blank.
constexpr std::string_view RandomMode = "Tillfälliga förtecken";

// The letter is the drawn note's letter, even when the answer moves to a neighbouring white key.
NoteState answer(int currentNote, int accidental, char letter) {
    return {static_cast<std::int16_t>(currentNote), static_cast<std::int16_t>(accidental), letter};
}

TEST(NoteSelection, BothEndsOfBothRangesAreReachedAndNothingElse) {
    for (const Range& range : Ranges) {
        SCOPED_TRACE(range.name);
        const int n = range.rangeSize;
        const int lowest = n == 17 ? -3 : 1;
        std::set<int> seen;
        for (int k = 0; k < n; ++k) {
            // Both ends of the interval of r that gives the k-th position.
            for (const double r : {double(k) / n + 1e-12, double(k + 1) / n - 1e-12}) {
                // Position k of n is chosen when r lies in [k/n, (k+1)/n); e.g. n = 9 and r just
                // above 2/9 give lowest + 2 = 3. The 1e-12 offsets probe both ends of that
                // interval.
                ScriptedRandom random({r, signRoll(0)});
                const NoteChoice choice = chooseNote(random, 100, n, range.clef, "C-dur  A-moll");
                EXPECT_EQ(choice.drawnPosition, lowest + k) << "r = " << r;
                seen.insert(choice.drawnPosition);
            }
        }
        // The extremes of the random source.
        for (const double r : {0.0, std::nextafter(1.0, 0.0)}) {
            // 0 and the largest double below 1 must also map into the range, not one past either
            // end.
            ScriptedRandom random({r, signRoll(0)});
            seen.insert(chooseNote(random, 100, n, range.clef, "C-dur  A-moll").drawnPosition);
        }
        // Every one of the n positions is hit, and the extremes add none beyond them.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(*seen.begin(), lowest);
        EXPECT_EQ(*seen.rbegin(), n == 17 ? 13 : 9);
    }
    EXPECT_EQ(lowestPosition(9), 1);
    EXPECT_EQ(highestPosition(9), 9);
    EXPECT_EQ(lowestPosition(17), -3);
    EXPECT_EQ(highestPosition(17), 13);
}

TEST(NoteSelection, NeverRepeatsThePreviousPosition) {
    for (const Range& range : Ranges) {
        for (const int previous : positionsOf(range.rangeSize)) {
            SCOPED_TRACE(std::string(range.name) + " previous " + std::to_string(previous));
            // 5 and 6 exist in both ranges, so the replacement is always drawable.
            const int other = previous == 5 ? 6 : 5;
            // Three draws of the previous position are thrown away.
            ScriptedRandom random({positionRoll(previous, range.rangeSize),
                                   positionRoll(previous, range.rangeSize),
                                   positionRoll(previous, range.rangeSize),
                                   positionRoll(other, range.rangeSize), signRoll(0)});
            const NoteChoice choice =
                chooseNote(random, previous, range.rangeSize, range.clef, "C-dur  A-moll");
            EXPECT_EQ(choice.drawnPosition, other);
            EXPECT_EQ(choice.answer.CurrentNote, other);
            // Four position numbers and one sign number: each rejected draw costs one number, and
            // no sign roll is taken for it.
            EXPECT_EQ(random.drawn, 5U);
        }
    }
}

TEST(NoteSelection, SameLetterInAnotherOctaveIsNoRepeat) {
    // Positions 1 and 8 are both F in the treble clef.
    ScriptedRandom random({positionRoll(8, 9), signRoll(0)});
    // Only the position is compared, so F at 8 after F at 1 is accepted at the first draw, as the
    // count of two numbers shows.
    const NoteChoice choice = chooseNote(random, 1, 9, Clef::Treble, "C-dur  A-moll");
    EXPECT_EQ(choice.drawnPosition, 8);
    EXPECT_EQ(choice.answer.NoteName, 'F');
    EXPECT_EQ(random.drawn, 2U);
}

TEST(NoteSelection, TheFirstNoteIsNeverPositionZero) {
    // The expected answer starts at 0, so a first draw of 0 in the large range is repeated.
    NoteState fresh;
    ASSERT_EQ(fresh.CurrentNote, 0);
    ScriptedRandom random(
        {positionRoll(0, 17), positionRoll(0, 17), positionRoll(7, 17), signRoll(0)});
    // Passing the fresh state's 0 as the previous position is what bans 0 here: two rejected draws
    // of 0, then 7 and the sign, make four numbers.
    const NoteChoice choice = chooseNote(random, fresh.CurrentNote, 17, Clef::Treble, "C-dur");
    EXPECT_EQ(choice.drawnPosition, 7);
    EXPECT_EQ(random.drawn, 4U);
}

TEST(NoteSelection, NoRepeatComparesTheSubstitutedAnswer) {
    // E sharp at treble position 2 is answered by F, position 1.
    ScriptedRandom random({positionRoll(2, 9), signRoll(1)});
    // Previous position 7 lets the first draw of 2 through; the sharp on E at 2 moves the answer
    // to F at position 1.
    NoteChoice choice = chooseNote(random, 7, 9, Clef::Treble, RandomMode);
    ASSERT_EQ(choice.drawnPosition, 2);
    ASSERT_EQ(choice.answer.CurrentNote, 1);

    // Next note: the drawn position 2 may come again, the answer's position 1 may not.
    random.setScript({positionRoll(2, 9), signRoll(0)});
    choice = chooseNote(random, choice.answer.CurrentNote, 9, Clef::Treble, RandomMode);
    EXPECT_EQ(choice.drawnPosition, 2);
    // Two numbers show the draw of 2 was accepted, although 2 was the drawn position last time.
    EXPECT_EQ(random.drawn, 2U);

    random.setScript({positionRoll(1, 9), positionRoll(1, 9), positionRoll(4, 9), signRoll(0)});
    choice = chooseNote(random, 1, 9, Clef::Treble, RandomMode);
    EXPECT_EQ(choice.drawnPosition, 4);
    // Two rejected draws of 1, then 4 and its sign.
    EXPECT_EQ(random.drawn, 4U);
}

TEST(NoteSelection, CMajorAndUnknownTextsNeverGetASign) {
    // A lowercase key name, a truncated one, an empty text and the random-mode text with a leading
    // blank all fall back to no signs, just as C major does.
    for (const std::string_view text :
         {"C-dur  A-moll", "", "G-du", "g-dur  e-moll  (1 #)", "Hej", " Tillfälliga förtecken"}) {
        for (const Range& range : Ranges) {
            for (const int position : positionsOf(range.rangeSize)) {
                for (int roll = -1; roll <= 1; ++roll) {
                    ScriptedRandom random(
                        {positionRoll(position, range.rangeSize), signRoll(roll)});
                    const NoteChoice choice =
                        chooseNote(random, 100, range.rangeSize, range.clef, text);
                    SCOPED_TRACE(std::string(text) + " " + range.name + " " +
                                 std::to_string(position));
                    // The answer is the drawn white key with its letter, whatever the sign roll
                    // was.
                    EXPECT_EQ(choice.answer, answer(position, 0, letterAt(position, range.clef)));
                    EXPECT_EQ(choice.drawnAccidental, 0);
                    EXPECT_FALSE(choice.naturalSign);
                    // The natural roll is drawn even though it changes nothing.
                    EXPECT_EQ(random.drawn, 2U);
                }
            }
        }
    }
}

TEST(NoteSelection, KeySignaturesAndTheNaturalRollForEveryKeyAndLetter) {
    for (const KeyCase& key : KeyCases) {
        for (const Range& range : Ranges) {
            for (const int position : positionsOf(range.rangeSize)) {
                for (int roll = -1; roll <= 1; ++roll) {
                    const char letter = letterAt(position, range.clef);
                    SCOPED_TRACE(std::string(key.text) + ", " + range.name + ", position " +
                                 std::to_string(position) + " (" + letter + "), roll " +
                                 std::to_string(roll));
                    // After the first note, a fallback note (position 100 is never drawn) in
                    // case the first one has to be drawn again.
                    const int fallback = position == 5 ? 6 : 5;
                    // Previous position 100 is outside every range, so the first draw is never
                    // rejected as a repeat.
                    ScriptedRandom random({positionRoll(position, range.rangeSize), signRoll(roll),
                                           positionRoll(fallback, range.rangeSize), signRoll(0)});
                    const NoteChoice choice =
                        chooseNote(random, 100, range.rangeSize, range.clef, key.text);
                    const bool affected = key.letters.find(letter) != std::string_view::npos;

                    NoteState expected = answer(position, 0, letter);
                    bool natural = false;
                    // A roll of 1 on an affected letter draws a natural sign and leaves the plain
                    // white key as the answer; rolls of 0 and -1 keep the signature.
                    if (affected && roll == 1) {
                        natural = true;
                    } else if (affected && key.text.starts_with("F#") && letter == 'E') {
                        // F sharp major makes E sharp, answered by the white key one position
                        // lower, the F.
                        expected.CurrentNote = static_cast<std::int16_t>(position - 1);
                    } else if (affected && key.text.starts_with("Gb") && letter == 'C') {
                        // G flat major makes C flat, answered by the white key one position
                        // higher, the H.
                        expected.CurrentNote = static_cast<std::int16_t>(position + 1);
                    } else if (affected) {
                        // Every other affected letter is answered by the black key of the key's
                        // sign.
                        expected.NoteAccidental = static_cast<std::int16_t>(key.accidental);
                    }

                    // Only one case leaves the keyboard. C at bass position 13 of the large range
                    // is white key 1, so a C flat there would be white key 0, and the whole draw
                    // is repeated with the fallback and its roll of 0.
                    if (range.clef == Clef::Bass && range.rangeSize == 17 && position == 13 &&
                        expected.CurrentNote == 14) {
                        // C flat on the lowest C of the large bass range: the white key H below
                        // the keyboard; drawn again from the start.
                        EXPECT_EQ(random.drawn, 4U);
                        EXPECT_EQ(choice.drawnPosition, fallback);
                        continue;
                    }
                    EXPECT_EQ(random.drawn, 2U);
                    EXPECT_EQ(choice.drawnPosition, position);
                    // Even an affected note is drawn without its own sign, because the signature
                    // already shows it.
                    EXPECT_EQ(choice.drawnAccidental, 0) << "the key signature stands for it";
                    EXPECT_EQ(choice.naturalSign, natural);
                    EXPECT_EQ(choice.answer, expected);
                }
            }
        }
    }
}

TEST(NoteSelection, SharpKeyGTakesTheBlackKeyOrANaturalSign) {
    // G major, treble small range: F at 1 and 8 is F sharp unless a natural sign is drawn;
    // G (position 7) never gets a natural sign.
    for (const int position : {1, 8}) {
        // Roll 0 keeps the signature, so F in both octaves is answered by F sharp; roll 1 gives
        // the natural F with a natural sign.
        ScriptedRandom random({positionRoll(position, 9), signRoll(0)});
        NoteChoice choice = chooseNote(random, 100, 9, Clef::Treble, "G-dur  E-moll  (1 #)");
        EXPECT_EQ(choice.answer, answer(position, 1, 'F'));
        random.setScript({positionRoll(position, 9), signRoll(1)});
        choice = chooseNote(random, 100, 9, Clef::Treble, "G-dur  E-moll  (1 #)");
        EXPECT_EQ(choice.answer, answer(position, 0, 'F'));
        EXPECT_TRUE(choice.naturalSign);
    }
    // Treble position 7 is G, which the G major signature does not touch, so roll 1 brings no
    // natural sign.
    ScriptedRandom random({positionRoll(7, 9), signRoll(1)});
    const NoteChoice choice = chooseNote(random, 100, 9, Clef::Treble, "G-dur");
    EXPECT_EQ(choice.answer, answer(7, 0, 'G'));
    EXPECT_FALSE(choice.naturalSign);
}

TEST(NoteSelection, RandomAccidentalsWithTheFourRespelledNotes) {
    for (const std::string_view text :
         {RandomMode, std::string_view("Tillf"), std::string_view("Tillfxyz")}) {
        for (const Range& range : Ranges) {
            for (const int position : positionsOf(range.rangeSize)) {
                for (int sign = -1; sign <= 1; ++sign) {
                    const char letter = letterAt(position, range.clef);
                    SCOPED_TRACE(std::string(range.name) + ", position " +
                                 std::to_string(position) + " (" + letter + "), sign " +
                                 std::to_string(sign));
                    const int fallback = position == 5 ? 6 : 5;
                    ScriptedRandom random({positionRoll(position, range.rangeSize), signRoll(sign),
                                           positionRoll(fallback, range.rangeSize), signRoll(0)});
                    const NoteChoice choice =
                        chooseNote(random, 100, range.rangeSize, range.clef, text);

                    // In random mode the roll is the sign itself: -1 flat, 0 none, 1 sharp.
                    NoteState expected = answer(position, sign, letter);
                    // E sharp and H sharp are answered by the white key one position lower, and C
                    // flat and F flat by the one position higher; the answer keeps the drawn
                    // letter.
                    if (sign == 1 && (letter == 'E' || letter == 'H')) {
                        expected = answer(position - 1, 0, letter);
                    } else if (sign == -1 && (letter == 'C' || letter == 'F')) {
                        expected = answer(position + 1, 0, letter);
                    }
                    // A flat on position 13 of the large bass range is C flat on white key 0, so
                    // the draw is repeated with the fallback position and roll 0.
                    if (range.clef == Clef::Bass && range.rangeSize == 17 && position == 13 &&
                        sign == -1) {
                        EXPECT_EQ(random.drawn, 4U) << "C flat below the keyboard is redrawn";
                        EXPECT_EQ(choice.drawnPosition, fallback);
                        EXPECT_EQ(choice.answer,
                                  answer(fallback, 0, letterAt(fallback, Clef::Bass)));
                        continue;
                    }
                    // One number for the position, one for the sign; no natural roll.
                    EXPECT_EQ(random.drawn, 2U);
                    EXPECT_EQ(choice.drawnPosition, position);
                    EXPECT_EQ(choice.drawnAccidental, sign) << "the drawn note keeps its sign";
                    EXPECT_FALSE(choice.naturalSign);
                    EXPECT_EQ(choice.answer, expected);
                }
            }
        }
    }
}

TEST(NoteSelection, ESharpOnTheTopLedgerLineOfTheLargeBassRange) {
    ScriptedRandom random({positionRoll(-3, 17), signRoll(1)});
    const NoteChoice choice = chooseNote(random, 0, 17, Clef::Bass, RandomMode);
    EXPECT_EQ(choice.drawnPosition, -3);
    EXPECT_EQ(choice.drawnAccidental, 1);
    // Bass position -3 is E, the top of the large range; its sharp is answered at position -4, one
    // beyond what the range can draw.
    EXPECT_EQ(choice.answer, answer(-4, 0, 'E'));
}

TEST(NoteSelection, RandomNumbersArePositionFirstThenOneForTheSign) {
    // Swapping the two would draw position 8 (r 0.83) with a flat.
    ScriptedRandom random({positionRoll(2, 9), signRoll(1), 0.5, 0.5});
    // The two 0.5 values are never reached: the first number gives position 2 and the second the
    // sharp.
    NoteChoice choice = chooseNote(random, 100, 9, Clef::Treble, RandomMode);
    EXPECT_EQ(choice.drawnPosition, 2);
    EXPECT_EQ(choice.drawnAccidental, 1);
    EXPECT_EQ(random.drawn, 2U);

    // In a key the one after the position is the natural roll.
    random.setScript({positionRoll(4, 9), signRoll(1), 0.0, 0.0});
    // With a key text the second number is the natural roll: signRoll(1) on the C at treble
    // position 4, which D major sharpens, gives a natural sign.
    choice = chooseNote(random, 100, 9, Clef::Treble, "D-dur  H-moll  (2 #)");
    EXPECT_EQ(choice.drawnPosition, 4);
    EXPECT_TRUE(choice.naturalSign);
    EXPECT_EQ(random.drawn, 2U);
}

TEST(NoteSelection, OffKeyboardAnswerIsDrawnAgainFromTheStart) {
    // Gb major, large bass range: the lowest C without a natural sign would be C flat, the
    // white key below the keyboard. The second try starts with a new position and its own roll.
    ScriptedRandom random({positionRoll(13, 17), signRoll(0), positionRoll(13, 17), signRoll(1)});
    // The first try, 13 with roll 0, is C flat and is discarded together with its roll; the second
    // try, with roll 1, takes the natural sign and stays on C.
    NoteChoice choice = chooseNote(random, 2, 17, Clef::Bass, "Gb-dur  Eb-moll  (6 b)");
    EXPECT_EQ(random.drawn, 4U);
    EXPECT_EQ(choice.drawnPosition, 13);
    EXPECT_TRUE(choice.naturalSign);
    EXPECT_EQ(choice.answer, answer(13, 0, 'C'));

    // The redraw still avoids the previous note.
    random.setScript({positionRoll(13, 17), signRoll(-1), positionRoll(2, 17), positionRoll(3, 17),
                      signRoll(-1)});
    choice = chooseNote(random, 2, 17, Clef::Bass, RandomMode);
    // Five numbers: position 13 and its flat, position 2 rejected as the previous one, then
    // position 3 and its flat.
    EXPECT_EQ(random.drawn, 5U);
    EXPECT_EQ(choice.drawnPosition, 3);
    // Position 3 of the bass clef is F: F flat is answered by the white key E.
    EXPECT_EQ(choice.answer, answer(4, 0, 'F'));
}

TEST(NoteSelection, EveryAnswerButTheLowestCFlatIsOnTheKeyboard) {
    for (const Range& range : Ranges) {
        for (int position = -5; position <= 15; ++position) {
            for (int accidental = -1; accidental <= 1; ++accidental) {
                const NoteState state = answer(position, accidental, '?');
                // White key number 26 - position in treble and 14 - position in bass; e.g. bass
                // position 13 gives white key 1 and position 14 gives 0.
                const int white = 29 - (range.clef == Clef::Treble ? 3 : 15) - position;
                // A sharp sits on the black key right of its own white key and a flat on the one
                // right of the white key below, so both are numbered by the white key to their
                // left.
                const int blackLeftNeighbour = accidental == 1 ? white : white - 1;
                bool expected = white >= 1 && white <= 29;
                if (accidental != 0) {
                    // A black key follows white key m unless (m - 1) % 7 is 2 or 6, the gaps after
                    // the third and seventh white key of each octave; e.g. treble -3 with a sharp
                    // gives m = 29 and 28 % 7 = 0, the top C sharp.
                    expected = blackLeftNeighbour >= 1 && blackLeftNeighbour <= 29 &&
                               (blackLeftNeighbour - 1) % 7 != 2 &&
                               (blackLeftNeighbour - 1) % 7 != 6;
                }
                EXPECT_EQ(answerOnKeyboard(state, range.clef), expected)
                    << range.name << " position " << position << " accidental " << accidental;
            }
        }
    }
    // Bass position 14 without a sign is white key 0, the H below the keyboard.
    EXPECT_FALSE(answerOnKeyboard(answer(14, 0, 'H'), Clef::Bass));
    EXPECT_TRUE(answerOnKeyboard(answer(13, 0, 'C'), Clef::Bass));
    EXPECT_TRUE(answerOnKeyboard(answer(-3, 1, 'C'), Clef::Treble)) << "top C sharp";
}

// Rita_Not draws exactly what the staff procedures draw for the chosen note.
class RitaNotTest : public ::testing::Test {
  protected:
    // window records the drawing under test, and referenceWindow records the expected one made by
    // reference.
    RecordingSurface window;
    Staff staff{window};
    RecordingSurface referenceWindow;
    Staff reference{referenceWindow};

    // Builds the expected drawing of a choice by calling the staff procedures directly on a second
    // staff, so the comparison does not go through Rita_Not.
    std::vector<DrawOp> expectedDrawing(std::string_view keyText, Clef clef, int rangeSize,
                                        const NoteChoice& choice) {
        // Earlier recordings are dropped, so each expected list holds one note's drawing.
        referenceWindow.forget();
        // The reference must draw at the same x as the staff under test, or every op would differ.
        reference.NoteX = staff.NoteX;
        reference.Rita_Notrader_Förtecken(keyText, clef);
        reference.RitaEnNot(choice.drawnPosition, choice.drawnAccidental, rangeSize);
        if (choice.naturalSign) {
            // The natural sign goes 800 left of the note and at 1000 + (position - 1) * 200; e.g.
            // 1000 for position 1 and 1200 for position 2.
            reference.Rita_Återställningstecken(reference.NoteX - 800,
                                                1000 + (choice.drawnPosition - 1) * 200);
        }
        return referenceWindow.ops();
    }
};

TEST_F(RitaNotTest, DrawsStaffNoteAndNaturalSignAndKeepsTheAnswer) {
    staff.NoteX = 7000;
    NoteState state;
    ScriptedRandom random({positionRoll(1, 9), signRoll(1)});
    // Treble position 1 is F, which G major sharpens; roll 1 draws a natural sign, so the answer
    // stored in state is plain F.
    NoteChoice choice = Rita_Not(staff, random, state, "G-dur  E-moll  (1 #)", 9, Clef::Treble);
    EXPECT_TRUE(choice.naturalSign);
    EXPECT_EQ(state, answer(1, 0, 'F'));
    EXPECT_EQ(window.ops(), expectedDrawing("G-dur  E-moll  (1 #)", Clef::Treble, 9, choice));
    // The window is cleared before anything of the new note is drawn.
    EXPECT_EQ(window.ops().front().kind, DrawOp::Kind::Clear);

    // The next note: previous position 1 is skipped; a sharp in random mode is drawn as a sharp.
    window.forget();
    random.setScript({positionRoll(1, 17), positionRoll(6, 17), signRoll(1)});
    // state now holds position 1 as the previous answer, so the first draw of 1 is rejected; bass
    // position 6 is C, and the roll of 1 makes it C sharp.
    choice = Rita_Not(staff, random, state, RandomMode, 17, Clef::Bass);
    EXPECT_EQ(choice.drawnPosition, 6);
    EXPECT_EQ(state, answer(6, 1, 'C'));
    EXPECT_EQ(window.ops(), expectedDrawing(RandomMode, Clef::Bass, 17, choice));

    // E sharp: drawn as E with a sharp, answered by F.
    window.forget();
    random.setScript({positionRoll(-3, 17), signRoll(1)});
    choice = Rita_Not(staff, random, state, RandomMode, 17, Clef::Bass);
    // The state gets the answer moved to -4, while the drawing still shows E at -3 with its sharp.
    EXPECT_EQ(state, answer(-4, 0, 'E'));
    EXPECT_EQ(choice.drawnAccidental, 1);
    EXPECT_EQ(window.ops(), expectedDrawing(RandomMode, Clef::Bass, 17, choice));
    const std::size_t withSign = window.ops().size();
    window.forget();
    random.setScript({positionRoll(-3, 17), signRoll(0)});
    Rita_Not(staff, random, state, RandomMode, 17, Clef::Bass);
    // The same note without a sign records fewer ops, so the sharp in the first drawing is really
    // drawn.
    EXPECT_GT(withSign, window.ops().size()) << "the sharp sign is drawn";
}

// The ends: a flat on the lowest line or ledger line, a sharp on the highest; the bass's lowest C
// has no flat on the keyboard and its top E sharp is answered by the F above.
TEST(AnswerKeySpan, CoversEveryAnswerOfTheRangeInAnyKey) {
    // White key spans in the order of Ranges. E.g. treble small draws white keys 17..25; the E
    // flat at position 9 reaches down to 16 and the F sharp at position 1 up to 26. The large bass
    // range keeps 1 as its low end because its C flat is never drawn, and it reaches 18 through
    // the F that answers E sharp.
    const std::array<WhiteKeySpan, 4> expected{{{16, 26}, {4, 14}, {12, 30}, {1, 18}}};
    for (std::size_t i = 0; i < Ranges.size(); ++i) {
        const Range& r = Ranges[i];
        EXPECT_EQ(answerKeySpan(r.rangeSize, r.clef), expected[i]) << r.name;
    }
}

}  // namespace
}  // namespace melvanda
