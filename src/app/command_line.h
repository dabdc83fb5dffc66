#pragma once

// The command line, read before the toolkit starts, so that --help, --version and a mistyped
// option are answered without a display. Qt's own options are recognised and left in place
// for QApplication to take.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace melvanda {

// One option of the program's own; programOptions() is the list that --help prints.
struct ProgramOption {
    std::string_view name;       // given as --name, or -name as Qt's options may be
    char shortName = 0;          // given as -x; 0 for none
    std::string_view valueName;  // empty for a switch; else --help shows --name=VALUE
    std::string_view help;       // one line for --help
    // The value may be left out (--name, or --name=VALUE; --help shows --name[=VALUE]); it is
    // then never taken from the next argument.
    bool valueOptional = false;
};

// Adding an option to the program is one entry here.
std::span<const ProgramOption> programOptions();

struct CommandLine {
    // Set when the program ends without a window: 0 after --help or --version, 2 after a
    // command line it cannot follow.
    std::optional<int> exitStatus;
    std::string output;  // for standard output
    std::string error;   // one line for standard error
    // The options given, the program's and Qt's, by name without dashes; a switch has "".
    std::map<std::string, std::string, std::less<>> values;

    // The value given for an option, or fallback when it was not given.
    const char* value(std::string_view name, const char* fallback) const;

    // The ALSA capture device of --listen[=DEVICE] ("default" when none is named), or nothing
    // when the microphone is not to be listened to at start.
    std::optional<std::string> listenDevice() const;
};

// arguments is main()'s argv, the program's name first.
CommandLine parseCommandLine(std::span<const char* const> arguments,
                             std::span<const ProgramOption> options = programOptions());

std::string helpText(std::span<const ProgramOption> options = programOptions());
std::string versionText();

// Writes what parseCommandLine left for the terminal and returns the exit status: 1 instead
// of 0 when standard output cannot be written.
int finishWithoutWindow(const CommandLine& commandLine);

}  // namespace melvanda
