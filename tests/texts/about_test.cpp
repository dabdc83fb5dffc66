/*
 * Checks the about text line by line, how its version numbers are written and that it is the same
 * on each call, along with the fixed instruction paragraph and program title. Because linesOf
 * splits on LF alone, a CR stays inside its line, which is how the lone "\r" line shows up.
 */
#include "texts/about.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace melvanda {
namespace {

// Splits on LF only and always pushes the last piece. So "" gives one empty line, and text ending
// in "\n\n" gives two empty last lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

TEST(AboutText, LineByLine) {
    const std::string text = aboutText(1, 0, 21, "2002-02-05");
    const std::vector<std::string> lines = linesOf(text);
    // Entries 11 and 12 are copied from the text itself, so the loop passes them whatever they
    // hold; only the checks below test their labels and spacing.
    const std::vector<std::string> expected{
        "PROGRAM FÖR TRÄNING AV MELVANDA",
        "Version: 1.0.21",
        "Datum:     2002-02-05",
        "",
        "Detta program är utvecklat av:",
        "\r",
        "SOLLVARDA",
        "",
        "Vid frågor eller synpunkter angående detta program,",
        "kontakta Harrskog",
        "",
        lines.size() > 11 ? lines[11] : "",
        lines.size() > 12 ? lines[12] : "",
        "",
        "",
    };
    ASSERT_EQ(lines.size(), expected.size()) << text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    }
    // The maker's contact lines: seven and five blanks after the labels, then something.
    EXPECT_EQ(lines[11].rfind("E-post:       ", 0), 0U) << lines[11];
    // A line of exactly 14 characters would give an empty substr here, which is not " ". The size
    // check below rules that case out.
    EXPECT_NE(lines[11].substr(14, 1), " ");
    EXPECT_GT(lines[11].size(), 14U);
    EXPECT_EQ(lines[12].rfind("Telefon:     ", 0), 0U) << lines[12];
    EXPECT_NE(lines[12].substr(13, 1), " ");
    EXPECT_GT(lines[12].size(), 13U);
    // The pair after "av:" is LF CR LF, not CR LF.
    EXPECT_NE(text.find("utvecklat av:\n\r\nSOLLVARDA"), std::string::npos);
    // These two final LFs are what produce the two empty strings that end the expected list.
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

TEST(AboutText, VersionNumberFormats) {
    EXPECT_EQ(linesOf(aboutText(1, 0, 21, "x"))[1], "Version: 1.0.21");
    EXPECT_EQ(linesOf(aboutText(0, 0, 0, "x"))[1], "Version: .0.0") << "\"#\" writes nothing for 0";
    EXPECT_EQ(linesOf(aboutText(12, 34, 5678, "x"))[1], "Version: 12.34.5678");
    // Only the first number drops a zero; a zero in the second or third number is still written.
    EXPECT_EQ(linesOf(aboutText(2, 5, 0, "x"))[1], "Version: 2.5.0");
    EXPECT_EQ(linesOf(aboutText(1, 0, 21, "1999-12-31"))[2], "Datum:     1999-12-31");
}

TEST(AboutText, SameTextEveryTime) {
    EXPECT_EQ(aboutText(1, 0, 21, "2002-02-05"), aboutText(1, 0, 21, "2002-02-05"));
}

TEST(InstructionText, OneParagraphExactly) {
    EXPECT_EQ(InstructionText,
              "Klicka på Start-knappen. Därefter visas slumpmässigt det antal noter som "
              "förinställts. Svara efter varje visad not genom att klicka med musen på rätt "
              "tangent (eller notnamn). När övningen är klar, visas en meny med antal felaktiga "
              "svar, samt den tid som förbrukats under övningen.");
    EXPECT_EQ(ProgramTitle, "MELVANDA");
}

}  // namespace
}  // namespace melvanda
