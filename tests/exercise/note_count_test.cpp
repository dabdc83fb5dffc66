/*
 * Checks how a typed note count is read. noteCountFromText takes the leading number of a text,
 * rounds it half to even and refuses results outside sixteen signed bits. leadingNumber gives the
 * raw double that the count is built from. The table fixes the accepted syntax: &H and &O
 * prefixes, e, E or d exponents, and blanks, tabs and line breaks skipped inside the number; text
 * after the number is ignored and unreadable text reads as 0.
 */
#include "exercise/note_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace melvanda {
namespace {

TEST(NoteCountText, ReadsTheLeadingNumberAndRoundsHalfToEven) {
    // Some rows traced: " 1 2 " gives 12 because blanks are skipped, "&O18" stops at the 8 and
    // gives 1, "15e-1" is 1.5 and rounds to 2, "1,5" stops at the comma, and "-32768.5" rounds to
    // the even -32768 and so stays in range.
    const std::vector<std::pair<std::string_view, int>> cases{
        {"10", 10},         {"2.5", 2},         {"3.5", 4},
        {"0.5", 0},         {"1.5", 2},         {"-2.5", -2},
        {"12abc", 12},      {"   7", 7},        {" 1 2 ", 12},
        {"\t7", 7},         {"&H10", 16},       {"&h1F", 31},
        {"&O17", 15},       {"&o17", 15},       {"&O18", 1},
        {"&H", 0},          {"&HG", 0},         {"&", 0},
        {"&X10", 0},        {"abc", 0},         {"", 0},
        {"   ", 0},         {"1e2", 100},       {"1E2", 100},
        {"1d2", 100},       {"2.5e1", 25},      {"1e", 1},
        {"1e+", 1},         {"1e+1", 10},       {"15e-1", 2},
        {"-3", -3},         {"+3", 3},          {"- 3", -3},
        {"--3", 0},         {"+-3", 0},         {".5", 0},
        {".51", 1},         {".", 0},           {"-", 0},
        {"1.5.5", 2},       {"1,5", 1},         {"inf", 0},
        {"nan", 0},         {"0x10", 0},        {"32767", 32767},
        {"-32768", -32768}, {"32767.4", 32767}, {"-32768.5", -32768},
        {"1e-400", 0},      {"-1e-400", 0},     {"0.0000000000000000000000000000000001", 0},
        {"1e-310", 0},      {"007", 7},         {"7\n8", 78},
    };
    for (const auto& [text, value] : cases) {
        const auto count = noteCountFromText(text);
        // Every row here must give a value, including texts with no number at all, which count as
        // 0.
        ASSERT_TRUE(count.has_value()) << '"' << text << '"';
        EXPECT_EQ(*count, value) << '"' << text << '"';
    }
}

TEST(NoteCountText, NumbersOutsideSixteenBitsAreRefused) {
    // Rounding comes before the range check: "32767.5" rounds to 32768 and "-32768.6" to -32769,
    // each one past a bound.
    for (const std::string_view text :
         {"40000", "-40000", "1e10", "-1e10", "32768", "-32769", "32767.5", "-32768.6",
          "&HFFFFFFFFFFFF", "1e400", "-1e400", "99999999999999999999999999999999999999999"}) {
        EXPECT_FALSE(noteCountFromText(text).has_value()) << '"' << text << '"';
    }
}

TEST(NoteCountText, LeadingNumberKeepsFractionsAndSigns) {
    EXPECT_DOUBLE_EQ(leadingNumber("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(leadingNumber("-0.25x"), -0.25);
    EXPECT_DOUBLE_EQ(leadingNumber("1e10"), 1e10);
    EXPECT_DOUBLE_EQ(leadingNumber("&O777"), 511);
    EXPECT_DOUBLE_EQ(leadingNumber("&Hff"), 255);
    // An exponent that overflows a double gives an infinity of the number's sign instead of
    // failing.
    EXPECT_EQ(leadingNumber("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber("-1e400"), -std::numeric_limits<double>::infinity());
    // Underflow gives 0, even when the digits before the exponent are large.
    EXPECT_EQ(leadingNumber("1e-400"), 0.0);
    EXPECT_EQ(leadingNumber("0.000001e-400"), 0.0);
    EXPECT_EQ(leadingNumber("100000000000000e-400"), 0.0);
    // The mantissa and exponent are combined as a whole, so 1e-14 times 1e320 comes out as 1e306
    // rather than overflowing on the way.
    EXPECT_EQ(leadingNumber("0.00000000000001e320"), 1e306);
    EXPECT_EQ(leadingNumber("1000e306"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber("1e99999999999999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber("1e-99999999999999999999"), 0.0);
}

}  // namespace
}  // namespace melvanda
