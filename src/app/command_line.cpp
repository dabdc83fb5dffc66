/*
 * Reads main()'s arguments against two tables, the program's own options and Qt's, before the
 * toolkit starts, and builds a CommandLine. That CommandLine holds either the options given, by
 * name, or an exit status with text for standard output or standard error. parseCommandLine walks
 * the arguments left to right and stops early in two cases: at help or version, where it fills
 * output from helpText or versionText, and at the first argument it cannot follow, where refused()
 * gives status 2 and a one-line error. finishWithoutWindow then writes what was left and returns
 * the status for the process. helpText sets the own options in two aligned columns and adds the Qt
 * options marked inHelp.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace melvanda {

namespace {

// The order here is the order --help lists them in. Only "listen" has an optional value, so a bare
// --listen stores "" and listenDevice turns that into "default".
constexpr std::array ownOptions{
    ProgramOption{"help", 'h', "", "show this help and end"},
    ProgramOption{"version", 'V', "", "show the version and end"},
    ProgramOption{"midi", 0, "all|none|TEXT", "which MIDI keyboards answer (default: all)"},
    ProgramOption{"listen", 0, "DEVICE", "answer through a microphone (ALSA device)", true},
    ProgramOption{"hear", 0, "FILE", "print the notes heard in a WAV file and end"},
};

// The options that QApplication of Qt 6.4 takes out of argv on the xcb platform, found by
// handing each to it and looking at what is left. Qt accepts each with one dash or two.
struct ToolkitOption {
    // Compared with the argument's body once one or two dashes are stripped and any "=VALUE" is
    // cut off, so "-display" and "--display" both match "display".
    std::string_view name;
    std::string_view valueName;  // empty for a switch; the value follows as the next argument
    bool equalsForm;             // Qt also takes -name=VALUE
    bool inHelp;                 // named in --help; the manual page lists them all
};

// helpText prints the inHelp entries in this order; parseCommandLine accepts every entry, listed
// or not.
constexpr std::array toolkitOptions{
    ToolkitOption{"platform", "NAME", false, true},
    ToolkitOption{"display", "DISPLAY", false, true},
    ToolkitOption{"geometry", "WxH+X+Y", false, true},
    ToolkitOption{"style", "NAME", true, true},
    ToolkitOption{"reverse", "", false, true},
    ToolkitOption{"platformpluginpath", "PATH", false, false},
    ToolkitOption{"platformtheme", "NAME", false, false},
    ToolkitOption{"plugin", "NAME", false, false},
    ToolkitOption{"qwindowgeometry", "WxH+X+Y", false, false},
    ToolkitOption{"qwindowtitle", "TITLE", false, false},
    ToolkitOption{"title", "TITLE", false, false},
    ToolkitOption{"qwindowicon", "FILE", false, false},
    ToolkitOption{"icon", "FILE", false, false},
    ToolkitOption{"session", "ID", false, false},
    ToolkitOption{"stylesheet", "FILE", true, false},
    ToolkitOption{"name", "NAME", false, false},
    ToolkitOption{"visual", "ID", false, false},
    ToolkitOption{"nograb", "", false, false},
    ToolkitOption{"dograb", "", false, false},
    ToolkitOption{"widgetcount", "", false, false},
};

// Comes just before the newline of every refusal, so each error stays a single line that ends with
// this hint.
constexpr std::string_view helpHint = "; see 'melvanda --help'";

// Texts are built by appending: GCC 12 at -O3 reports false overlaps in chains of operator+.
template <typename... Parts>
std::string join(const Parts&... parts) {
    // Each part goes through std::string_view, so literals, std::string and string_view can be
    // mixed, but every part must convert to string_view.
    std::string text;
    (text.append(std::string_view(parts)), ...);
    return text;
}

std::string quoted(std::string_view text) {
    return join("'", text, "'");
}

// Returns a fresh CommandLine, so the values gathered so far are dropped. For example
// refused("unknown option ", quoted("--x")) gives "melvanda: unknown option '--x'; see 'melvanda
// --help'" and a newline, with status 2.
template <typename... Parts>
CommandLine refused(const Parts&... parts) {
    CommandLine result;
    result.exitStatus = 2;
    result.error = join("melvanda: ", parts..., helpHint, "\n");
    return result;
}

}  // namespace

std::span<const ProgramOption> programOptions() {
    return ownOptions;
}

// The std::less<> comparator lets find take the string_view without building a std::string. The
// pointer returned stays valid only while this CommandLine and its entry are unchanged.
const char* CommandLine::value(std::string_view name, const char* fallback) const {
    const auto found = values.find(name);
    return found == values.end() ? fallback : found->second.c_str();
}

std::optional<std::string> CommandLine::listenDevice() const {
    const auto found = values.find("listen");
    if (found == values.end()) {
        return std::nullopt;
    }
    // An empty value means --listen came without "=DEVICE"; --listen=hw:1 returns "hw:1".
    return found->second.empty() ? std::string("default") : found->second;
}

std::string versionText() {
    return join("melvanda ", std::to_string(MELVANDA_VERSION_MAJOR), ".",
                std::to_string(MELVANDA_VERSION_MINOR), ".", std::to_string(MELVANDA_VERSION_PATCH),
                "\n");
}

std::string helpText(std::span<const ProgramOption> options) {
    std::string text =
        "Usage: melvanda [OPTION]...\n"
        "Practise reading musical notes. MELVANDA draws one note at a time on a staff,\n"
        "in the treble or the bass clef, and you answer on a piano keyboard or a grid of\n"
        "note names. The window speaks Swedish.\n"
        "\n"
        "Options:\n";
    std::vector<std::string> lefts;
    for (const ProgramOption& option : options) {
        // "-h, " and the four spaces are both four characters wide, so long names start in one
        // column whether or not a short name exists.
        std::string left = option.shortName ? join("-", std::string(1, option.shortName), ", ")
                                            : std::string(4, ' ');
        left += join("--", option.name);
        if (option.valueOptional) {
            left += join("[=", option.valueName, "]");
        } else if (!option.valueName.empty()) {
            left += join("=", option.valueName);
        }
        lefts.push_back(std::move(left));
    }
    // The widest left column decides the padding. "    --midi=all|none|TEXT" is 24 characters and
    // the widest, so "-h, --help" (10) gets 24 - 10 + 2 = 16 spaces before its help text.
    std::size_t width = 0;
    for (const std::string& left : lefts) {
        width = std::max(width, left.size());
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        text += join("  ", lefts[i], std::string(width - lefts[i].size() + 2, ' '), options[i].help,
                     "\n");
    }
    // The heading ends in a space and each listed Qt option adds " -name" and a space, so the
    // options are set two spaces apart.
    text += "\nQt's own options work as well, with one dash or two, among them:\n ";
    for (const ToolkitOption& option : toolkitOptions) {
        if (option.inHelp) {
            text += join(" -", option.name);
            if (!option.valueName.empty()) {
                text += join(" ", option.valueName);
            }
            text += " ";
        }
    }
    // The last character is always a space here, the one after the last listed Qt option or the
    // heading's own, and it becomes the line's newline.
    text.back() = '\n';
    text +=
        "\nWhere the program looks for its clef pictures and key recordings, and the exit\n"
        "statuses: man melvanda\n";
    return text;
}

CommandLine parseCommandLine(std::span<const char* const> arguments,
                             std::span<const ProgramOption> options) {
    CommandLine result;
    // Starts at 1 to skip the program's name. A null entry is read as "" and refused as an
    // unexpected argument.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i] ? arguments[i] : "";
        // A lone "-" and anything without a leading dash is refused: the program takes no
        // operands.
        if (argument.size() < 2 || argument.front() != '-') {
            return refused("unexpected argument ", quoted(argument));
        }
        const bool doubleDash = argument.starts_with("--");
        std::string_view body = argument.substr(doubleDash ? 2 : 1);
        std::optional<std::string_view> attached;
        // Only the first '=' splits, so "--midi=a=b" gives the body "midi" and the value "a=b".
        if (const auto equals = body.find('='); equals != std::string_view::npos) {
            attached = body.substr(equals + 1);
            body = body.substr(0, equals);
        }
        // The argument as typed, dashes kept and "=VALUE" cut off, used in messages: "--midi=x"
        // gives "--midi".
        const std::string_view given =
            argument.substr(0, argument.size() - (attached ? attached->size() + 1 : 0));
        // The value of an option that takes one: attached with '=', or the next argument.
        auto takeValue = [&]() -> std::optional<std::string> {
            // Advancing i consumes the next argument, so it is not read again as an option. An
            // argument starting with a dash is still taken: "--hear --help" reads "--help" as the
            // file name.
            if (attached) {
                return std::string(*attached);
            }
            if (i + 1 < arguments.size() && arguments[i + 1] != nullptr) {
                return std::string(arguments[++i]);
            }
            return std::nullopt;
        };

        const auto own = std::find_if(options.begin(), options.end(), [&](const ProgramOption& o) {
            // One letter after a single dash is looked up by short name, and anything else by long
            // name. "-V", "-version" and "--version" all match, but "--h" looks for a long name
            // "h", finds none, and ends as an unknown option.
            return body.size() == 1 && !doubleDash ? o.shortName == body.front() : o.name == body;
        });
        if (own != options.end()) {
            // An optional value is taken only when attached: in "--listen hw:1" the "hw:1" stays
            // the next argument and is refused as unexpected.
            if (own->valueOptional) {
                result.values[std::string(own->name)] = attached ? std::string(*attached) : "";
            } else if (own->valueName.empty()) {
                if (attached) {
                    return refused("the option ", quoted(given), " takes no value");
                }
                result.values[std::string(own->name)] = "";
            } else {
                const std::optional<std::string> value = takeValue();
                if (!value) {
                    return refused("the option ", quoted(given), " needs a value (",
                                   quoted(join("--", own->name, "=", own->valueName)), ")");
                }
                result.values[std::string(own->name)] = *value;
            }
            // The walk ends here, so later arguments are not read: "--help --bogus" prints the
            // help with status 0, while "--bogus --help" is refused first.
            if (own->name == "help" || own->name == "version") {
                result.exitStatus = 0;
                result.output = own->name == "help" ? helpText(options) : versionText();
                return result;
            }
            continue;
        }

        // Qt's options are matched by long name only, after one dash or two.
        const auto toolkit = std::find_if(toolkitOptions.begin(), toolkitOptions.end(),
                                          [&](const ToolkitOption& o) { return o.name == body; });
        if (toolkit == toolkitOptions.end()) {
            return refused("unknown option ", quoted(given));
        }
        if (toolkit->valueName.empty()) {
            if (attached) {
                return refused("the option ", quoted(given), " takes no value");
            }
            result.values[std::string(toolkit->name)] = "";
            continue;
        }
        // Only the entries with equalsForm, style and stylesheet, accept "-style=fusion"; the
        // others need their value as the next argument.
        if (attached && !toolkit->equalsForm) {
            // Qt would leave "-platform=xcb" unread: better to say so than to ignore it.
            return refused("Qt's option ", quoted(given), " takes its value as the next argument (",
                           quoted(join(given, " ", toolkit->valueName)), ")");
        }
        const std::optional<std::string> value = takeValue();
        if (!value) {
            return refused("Qt's option ", quoted(given), " needs a value (",
                           quoted(join(given, " ", toolkit->valueName)), ")");
        }
        result.values[std::string(toolkit->name)] = *value;
    }
    return result;
}

int finishWithoutWindow(const CommandLine& commandLine) {
    // A walk that ran to the end leaves exitStatus unset, and value_or turns that into 0.
    const int status = commandLine.exitStatus.value_or(0);
    if (!commandLine.error.empty()) {
        std::fputs(commandLine.error.c_str(), stderr);
    }
    if (!commandLine.output.empty()) {
        std::fputs(commandLine.output.c_str(), stdout);
        // Checking both the flush and the stream's error flag also catches a failure left by
        // fputs. A failed write turns status 0 into 1, and a nonzero status is kept.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "melvanda: cannot write to standard output\n");
            return status == 0 ? 1 : status;
        }
    }
    return status;
}

}  // namespace melvanda
