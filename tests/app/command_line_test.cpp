/*
 * Tests parseCommandLine against the program's option table and Qt's own options. Help and version
 * end the parse at once with status zero. Qt's options pass in either dash form with their values
 * kept by name. Anything else, or an option given in the wrong form, is refused with status 2 and
 * one line of error. parse builds argv the way a real start would, and expectRefused holds the
 * shape every refusal shares.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace melvanda {
namespace {

// The program's name goes first so that the words are read from argv[1] on. `options` defaults to
// the whole table, so a test can pass a shorter one to show that the parser reads only the table
// it is given.
CommandLine parse(std::initializer_list<const char*> words,
                  std::span<const ProgramOption> options = programOptions()) {
    std::vector<const char*> argv{"melvanda"};
    argv.insert(argv.end(), words);
    return parseCommandLine(argv, options);
}

// The error's only newline must be its last character, so the message is exactly one line. It must
// begin with the program's prefix, contain `naming` and point the user to --help.
void expectRefused(const CommandLine& result, std::string_view naming) {
    ASSERT_EQ(result.exitStatus, 2) << naming;
    EXPECT_TRUE(result.output.empty());
    // One line that names what was wrong and where to look.
    EXPECT_EQ(result.error.find('\n'), result.error.size() - 1) << result.error;
    EXPECT_TRUE(result.error.starts_with("melvanda: ")) << result.error;
    EXPECT_NE(result.error.find(naming), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("melvanda --help"), std::string::npos) << result.error;
}

TEST(CommandLine, NothingGivenStartsTheWindow) {
    const CommandLine result = parse({});
    // An empty command line ends nothing and keeps no values.
    EXPECT_FALSE(result.exitStatus);
    EXPECT_TRUE(result.values.empty());
}

TEST(CommandLine, HelpAndVersionEndAtOnceWithStatusZero) {
    for (const char* word : {"--help", "-help", "-h"}) {
        // The unknown word after help is never refused: help ends the parse before it is read, so
        // the status stays 0 and nothing goes to the error stream.
        const CommandLine result = parse({word, "--no-such-option"});
        EXPECT_EQ(result.exitStatus, 0) << word;
        EXPECT_TRUE(result.output.starts_with("Usage: melvanda [OPTION]...\n")) << word;
        EXPECT_TRUE(result.error.empty()) << word;
    }
    for (const char* word : {"--version", "-version", "-V"}) {
        const CommandLine result = parse({word});
        EXPECT_EQ(result.exitStatus, 0) << word;
        EXPECT_EQ(result.output, versionText()) << word;
    }
}

TEST(CommandLine, QtsOwnOptionsPassWithOneDashOrTwo) {
    // -style=fusion is taken with its value after '='. -reverse takes no value and is kept as an
    // empty string.
    const CommandLine result = parse({"-platform", "offscreen", "--display", ":3", "-style=fusion",
                                      "--geometry", "800x600+0+0", "-reverse", "--name", "x"});
    EXPECT_FALSE(result.exitStatus) << result.error;
    EXPECT_STREQ(result.value("platform", nullptr), "offscreen");
    EXPECT_STREQ(result.value("display", nullptr), ":3");
    EXPECT_STREQ(result.value("style", nullptr), "fusion");
    EXPECT_STREQ(result.value("reverse", nullptr), "");
    // value's second argument is what comes back for an option that was not given.
    EXPECT_STREQ(result.value("stylesheet", "none"), "none");
}

TEST(CommandLine, AValueIsNeverReadAsAnOption) {
    // Qt takes the next argument as the value whatever it looks like.
    const CommandLine result = parse({"-title", "--help", "-qwindowtitle", "-x"});
    EXPECT_FALSE(result.exitStatus) << result.error;
    EXPECT_STREQ(result.value("title", nullptr), "--help");
}

TEST(CommandLine, RefusesWhatNeitherItNorQtReads) {
    expectRefused(parse({"--bogus"}), "'--bogus'");
    expectRefused(parse({"-x"}), "'-x'");
    expectRefused(parse({"--V"}), "'--V'");
    // "--" is refused like any unknown option; it does not end the options.
    expectRefused(parse({"-reverse", "--"}), "'--'");
    // A lone "-" or a plain word is an argument, and the program takes none.
    expectRefused(parse({"-"}), "unexpected argument '-'");
    expectRefused(parse({"noter.txt"}), "unexpected argument 'noter.txt'");
    expectRefused(parse({"--help=yes"}), "'--help' takes no value");
    expectRefused(parse({"-reverse=1"}), "'-reverse' takes no value");
    // Qt would leave these in place, unread.
    expectRefused(parse({"--platform=xcb"}), "'--platform' takes its value as the next argument");
    // -display as the last word has no next argument to take as its value.
    expectRefused(parse({"-display"}), "'-display' needs a value");
}

// An option with a value, --midi, is one table entry: it is parsed in both forms and listed in
// --help.
TEST(CommandLine, AnOptionWithAValueIsOneTableEntry) {
    EXPECT_STREQ(parse({"--midi=all"}).value("midi", nullptr), "all");
    EXPECT_STREQ(parse({"--midi", "USB keyboard"}).value("midi", nullptr), "USB keyboard");
    EXPECT_STREQ(parse({"-midi=none"}).value("midi", nullptr), "none");
    // An empty value after '=' is kept as an empty string, not refused.
    EXPECT_STREQ(parse({"--midi="}).value("midi", nullptr), "");
    expectRefused(parse({"--midi"}), "'--midi' needs a value ('--midi=all|none|TEXT')");
    // Without --midi, which is neither of the table's first two entries, --midi=all becomes an
    // unknown option.
    const std::vector<ProgramOption> without{programOptions()[0], programOptions()[1]};
    expectRefused(parse({"--midi=all"}, without), "'--midi'");

    const std::string help = parse({"--help"}).output;
    // A long-only option is indented six columns, with the shape of its value after '=' and its
    // help text with the default.
    EXPECT_NE(
        help.find("\n      --midi=all|none|TEXT  which MIDI keyboards answer (default: all)\n"),
        std::string::npos)
        << help;
    EXPECT_NE(help.find("\n  -h, --help                show this help and end\n"),
              std::string::npos)
        << help;
}

// --listen's device may be left out, so it is never taken from the next argument.
TEST(CommandLine, AnOptionalValueComesOnlyAfterEquals) {
    // Left out, there is no device. Given bare or with an empty value, it is "default".
    EXPECT_EQ(parse({}).listenDevice(), std::nullopt);
    EXPECT_EQ(parse({"--listen"}).listenDevice(), "default");
    EXPECT_EQ(parse({"-listen="}).listenDevice(), "default");
    EXPECT_EQ(parse({"--listen=plughw:1,0"}).listenDevice(), "plughw:1,0");
    // Because the value comes only after '=', "hw:1" is a plain argument and is refused.
    expectRefused(parse({"--listen", "hw:1"}), "unexpected argument 'hw:1'");
    EXPECT_NE(helpText().find("\n      --listen[=DEVICE]     answer"), std::string::npos)
        << helpText();
}

TEST(CommandLine, HelpListsEveryOptionAndQtsCommonOnes) {
    const std::string help = helpText();
    // Each table entry must show both its "--" name and its help text.
    for (const ProgramOption& option : programOptions()) {
        EXPECT_NE(help.find("--" + std::string(option.name)), std::string::npos) << option.name;
        EXPECT_NE(help.find(std::string(option.help)), std::string::npos) << option.name;
    }
    for (const char* qt : {"-platform NAME", "-display DISPLAY", "-style NAME", "-reverse"}) {
        EXPECT_NE(help.find(qt), std::string::npos) << qt;
    }
    // It fits a terminal 80 columns wide.
    std::size_t start = 0;
    // Each line is measured from one newline to the next, in bytes. A last line with no newline
    // after it is not measured.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 80U) << help.substr(start, end - start);
    }
}

}  // namespace
}  // namespace melvanda
