/*
 * Checks the key list and how key texts are read, the letters on staff positions in each clef, and
 * the keyboard's table of sound names. keyFromText compares the first five characters of a text
 * against the prefixes of the fourteen list entries. Characters are counted as UTF-8 characters,
 * not bytes, and case must match exactly. A text whose prefix matches no sharp, flat or
 * accidentals entry yields the natural key, with no sign letters and an empty prefix. The
 * sound-name table lists the white keys first and puts the black keys thirty entries further on.
 */
#include "music/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace melvanda {
namespace {

// The entries must match these strings byte for byte and in this order: one to six sharps, then
// one to six flats, then the accidentals entry. The double spaces are part of the text the parser
// sees.
TEST(KeyList, HoldsTheFourteenEntriesInListOrder) {
    const std::array<std::string_view, 14> expected{
        "C-dur  A-moll",          "G-dur  E-moll  (1 #)",  "D-dur  H-moll  (2 #)",
        "A-dur  F#-moll  (3 #)",  "E-dur  C#-moll  (4 #)", "H-dur  G#-moll  (5 #)",
        "F#-dur  D#-moll  (6 #)", "F-dur  D-moll  (1 b)",  "B-dur  G-moll  (2 b)",
        "Eb-dur  C-moll  (3 b)",  "Ab-dur  F-moll  (4 b)", "Db-dur  B-moll  (5 b)",
        "Gb-dur  Eb-moll  (6 b)", "Tillfälliga förtecken",
    };
    EXPECT_EQ(KeyEntries, expected);
}

// letters lists the signed letters in the order signs are added. Sharps fall on F, C, G, D, A, E
// and flats on H, E, A, D, G, C, so the entry with n signs holds the first n letters of its row.
TEST(KeyList, EveryEntryIsRecognisedAsItsOwnKey) {
    struct Expected {
        KeyKind kind;
        int signs;
        std::string_view letters;
    };
    const std::array<Expected, 14> keys{{
        {KeyKind::Natural, 0, ""},
        {KeyKind::Sharps, 1, "F"},
        {KeyKind::Sharps, 2, "FC"},
        {KeyKind::Sharps, 3, "FCG"},
        {KeyKind::Sharps, 4, "FCGD"},
        {KeyKind::Sharps, 5, "FCGDA"},
        {KeyKind::Sharps, 6, "FCGDAE"},
        {KeyKind::Flats, 1, "H"},
        {KeyKind::Flats, 2, "HE"},
        {KeyKind::Flats, 3, "HEA"},
        {KeyKind::Flats, 4, "HEAD"},
        {KeyKind::Flats, 5, "HEADG"},
        {KeyKind::Flats, 6, "HEADGC"},
        {KeyKind::RandomAccidentals, 0, ""},
    }};
    // keyFromText can tell entries apart by their prefix alone, so collecting each entry's
    // keyPrefix in a set checks that no two entries share one.
    std::set<std::string_view> prefixes;
    for (std::size_t i = 0; i < KeyEntries.size(); ++i) {
        SCOPED_TRACE(KeyEntries[i]);
        const Key key = keyFromText(KeyEntries[i]);
        EXPECT_EQ(key.kind, keys[i].kind);
        EXPECT_EQ(key.signs, keys[i].signs);
        EXPECT_EQ(key.letters, keys[i].letters);
        // accidental() derives the sign from the kind alone: +1 for sharps, -1 for flats, and 0
        // for both the natural key and the accidentals entry.
        EXPECT_EQ(key.accidental(), keys[i].kind == KeyKind::Sharps  ? 1
                                    : keys[i].kind == KeyKind::Flats ? -1
                                                                     : 0);
        prefixes.insert(keyPrefix(KeyEntries[i]));
    }
    EXPECT_EQ(prefixes.size(), 14U) << "the five-character prefixes must all differ";
}

// Five characters are just enough to part "F#-du" from "F-dur" and "Eb-du" from "E-dur".
TEST(KeyText, FiveCharacterPrefixesTellSimilarKeysApart) {
    EXPECT_EQ(keyPrefix("F#-dur  D#-moll  (6 #)"), "F#-du");
    EXPECT_EQ(keyPrefix("F-dur  D-moll  (1 b)"), "F-dur");
    EXPECT_EQ(keyFromText("F#-dur  D#-moll  (6 #)").signs, 6);
    EXPECT_EQ(keyFromText("F#-dur  D#-moll  (6 #)").kind, KeyKind::Sharps);
    EXPECT_EQ(keyFromText("F-dur  D-moll  (1 b)").signs, 1);
    EXPECT_EQ(keyFromText("F-dur  D-moll  (1 b)").kind, KeyKind::Flats);

    EXPECT_EQ(keyPrefix("Eb-dur  C-moll  (3 b)"), "Eb-du");
    EXPECT_EQ(keyFromText("Eb-dur  C-moll  (3 b)").kind, KeyKind::Flats);
    EXPECT_EQ(keyFromText("Eb-dur  C-moll  (3 b)").signs, 3);
    EXPECT_EQ(keyFromText("E-dur  C#-moll  (4 #)").kind, KeyKind::Sharps);
    EXPECT_EQ(keyFromText("E-dur  C#-moll  (4 #)").signs, 4);
}

TEST(KeyText, OnlyTheFirstFiveCharactersCount) {
    // Whatever follows the prefix is ignored, typed or not.
    EXPECT_EQ(keyFromText("G-dur").signs, 1);
    EXPECT_EQ(keyFromText("G-dur och mer").kind, KeyKind::Sharps);
    // The sign count comes from the matched entry, not from the text, so a trailing "(5 b)" after
    // "G-dur" still gives one sharp.
    EXPECT_EQ(keyFromText("G-dur  E-moll  (5 b)").signs, 1);
    EXPECT_EQ(keyFromText("Tillf").kind, KeyKind::RandomAccidentals);
    EXPECT_EQ(keyFromText("Tillfällig").kind, KeyKind::RandomAccidentals);
    // A blank before the text moves the prefix.
    EXPECT_EQ(keyFromText(" G-dur  E-moll  (1 #)").kind, KeyKind::Natural);
}

// A prefix shorter than five characters, a change of case, or a start that matches no entry all
// fall back to natural with zero signs. "C-dur  A-moll" also lands here, and its key keeps an
// empty prefix.
TEST(KeyText, ShortUnknownAndWrongCaseTextsAreCMajor) {
    for (const std::string_view text :
         {"", "G", "G-du", "F#-d", "Till", "C-dur  A-moll", "g-dur  e-moll  (1 #)", "G-DUR",
          "tillfälliga förtecken", "eb-dur", "GB-DU", "X-dur"}) {
        SCOPED_TRACE(text);
        const Key key = keyFromText(text);
        EXPECT_EQ(key.kind, KeyKind::Natural);
        EXPECT_EQ(key.signs, 0);
        EXPECT_TRUE(key.letters.empty());
        EXPECT_TRUE(key.prefix.empty());
    }
    // keyPrefix returns any text shorter than five characters whole, the empty text included.
    EXPECT_EQ(keyPrefix("G-du"), "G-du");
    EXPECT_EQ(keyPrefix(""), "");
}

TEST(KeyText, AMultiByteCharacterCountsAsOneCharacter) {
    // "Öb-du" is five characters in six bytes.
    EXPECT_EQ(keyPrefix("Öb-dur  C-moll"), "Öb-du");
    // A lead byte and its continuation bytes count as one character, so "Gbä-d" is five characters
    // in six bytes.
    EXPECT_EQ(keyPrefix("Gbä-dur"), "Gbä-d");
    EXPECT_EQ(keyPrefix("åäöÅÄÖ"), "åäöÅÄ");
    EXPECT_EQ(keyPrefix("G-dü"), "G-dü");
    // A character whose bytes would reach past byte five must not be cut in half.
    EXPECT_EQ(keyPrefix("G-duä"), "G-duä");
    // The prefixes of "G-duä" and "G-dür" match no entry, so both texts read as the natural key.
    EXPECT_EQ(keyFromText("G-duä").kind, KeyKind::Natural);
    EXPECT_EQ(keyFromText("G-dür").kind, KeyKind::Natural);
    // Four-byte characters too.
    EXPECT_EQ(keyPrefix("\xF0\x9F\x8E\xB5"
                        "abcdef"),
              "\xF0\x9F\x8E\xB5"
              "abcd");
}

// Each position is one letter below the one before it, and the expected letter is read at index
// position + 3. Position 0 is F in the treble clef.
TEST(Positions, LettersInTheTrebleClef) {
    // -3 (second ledger line above) down to 13 (second ledger line below).
    const std::string_view expected = "CHAGFEDCHAGFEDCHA";
    for (int position = -3; position <= 13; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(letterOfPosition(position, Clef::Treble),
                  expected[static_cast<std::size_t>(position + 3)]);
    }
}

// The bass letter at a position equals the treble letter at the position five higher.
TEST(Positions, LettersInTheBassClef) {
    const std::string_view expected = "EDCHAGFEDCHAGFEDC";
    for (int position = -3; position <= 13; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(letterOfPosition(position, Clef::Bass),
                  expected[static_cast<std::size_t>(position + 3)]);
    }
}

// Past -3..13, negative positions included, the letter depends only on the position modulo 7.
TEST(Positions, LettersRepeatEveryOctaveBeyondTheRange) {
    for (int position = -30; position <= 40; ++position) {
        EXPECT_EQ(letterOfPosition(position, Clef::Treble),
                  letterOfPosition(position + 7, Clef::Treble));
        EXPECT_EQ(letterOfPosition(position, Clef::Bass),
                  letterOfPosition(position + 7, Clef::Bass));
    }
}

// Entries 0 to 28 name the white keys C0 to C4, and entry 29 is empty. Entry 30 + w names the
// sharp right of white key w and is empty after E and H, so 29 white and 21 black names make 50.
TEST(SoundNames, AllFiftyNineEntriesExactly) {
    const std::array<std::string_view, 59> expected{
        "C0",    "D0",    "E0",    "F0",    "G0",    "A0",    "H0",    "C1",    "D1",    "E1",
        "F1",    "G1",    "A1",    "H1",    "C2",    "D2",    "E2",    "F2",    "G2",    "A2",
        "H2",    "C3",    "D3",    "E3",    "F3",    "G3",    "A3",    "H3",    "C4",    "",
        "Ciss0", "Diss0", "",      "Fiss0", "Giss0", "Aiss0", "",      "Ciss1", "Diss1", "",
        "Fiss1", "Giss1", "Aiss1", "",      "Ciss2", "Diss2", "",      "Fiss2", "Giss2", "Aiss2",
        "",      "Ciss3", "Diss3", "",      "Fiss3", "Giss3", "Aiss3", "",      "Ciss4",
    };
    const auto names = makeKeySoundNames();
    ASSERT_EQ(names.size(), expected.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], expected[i]) << "entry " << i;
    }
    EXPECT_EQ(names[14], "C2");
    EXPECT_EQ(names[44], "Ciss2");
    EXPECT_EQ(names[29], "");
    int named = 0;
    for (const auto& name : names) {
        named += name.empty() ? 0 : 1;
    }
    EXPECT_EQ(named, 50);
}

TEST(SoundNames, BlackKeysStandRightOfCDFGAOnly) {
    for (int w = 0; w <= 40; ++w) {
        const int letter = w % 7;
        // w % 7 counts letters from C, so 2 is E and 6 is H, the two letters with no black key to
        // their right.
        EXPECT_EQ(hasBlackKeyRightOf(w), letter != 2 && letter != 6) << w;
    }
}

}  // namespace
}  // namespace melvanda
