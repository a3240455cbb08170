/*
 * Decides from the arguments and three environment variables what the program should do, before Qt
 * exists. Command words are recognised first; otherwise the options are scanned from left to
 * right, and the first help, version or faulty one settles the result. If none does, a display
 * must be available before the answer is to run. The result is a plain value: the caller acts on
 * run and command itself and leaves the other actions to finish().
 */
#include "shell/CommandLine.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "qt/Version.h"
#include "shell/cli/CommandTable.h"

namespace bellwick {
namespace {

// The options QApplication takes for itself, the session manager's -session among them; Qt
// accepts each with one dash or two.
constexpr std::array<std::string_view, 13> qtOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger"};
// These take no value; written with "=", such as "-sync=1", they are refused as unknown options.
constexpr std::array<std::string_view, 5> qtFlags{"reverse", "widgetcount", "nograb", "dograb",
                                                  "sync"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (auto n : names)
        if (n == name) return true;
    return false;
}

CommandLine failure(CommandLine::Action action, std::string error) {
    CommandLine line;
    line.action = action;
    line.error = std::move(error);
    return line;
}

// A variable set to an empty string counts as not set.
bool isSet(const std::map<std::string, std::string>& environment, const std::string& name) {
    auto it = environment.find(name);
    return it != environment.end() && !it->second.empty();
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment) {
    // A command needs no display: its own arguments are its own.
    if (startsCommand(arguments)) {
        // Checked before any option, so a "--help" after a command's words reaches the command
        // instead of printing the general help.
        CommandLine line;
        line.action = Action::command;
        line.arguments = arguments;
        return line;
    }
    bool platformGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") return {Action::help, {}, {}};
        if (argument == "-V" || argument == "--version") return {Action::version, {}, {}};
        // The length test also catches an empty argument and a lone "-", and comes before the
        // first character is read.
        if (argument.size() < 2 || argument[0] != '-')
            return failure(Action::usageError, "unexpected argument '" + argument + "'");
        std::string_view name(argument);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        // The value may be attached or follow as the next argument: "--style=fusion" gives the
        // name "style" and has its value already.
        const auto equals = name.find('=');
        const bool hasValue = equals != std::string_view::npos;
        if (hasValue) name = name.substr(0, equals);
        if (contains(qtFlags, name) && !hasValue) continue;
        if (contains(qtOptionsWithValue, name)) {
            platformGiven = platformGiven || name == "platform";
            // Steps onto the separate value, and the loop's own increment then passes it. For
            // "-platform offscreen" at index 0, i becomes 1 and the scan goes on at 2. The value
            // is not examined, so "-style --help" takes "--help" as the style. If the option is
            // last, i reaches the size and the value is missing.
            if (!hasValue && ++i == arguments.size())
                return failure(Action::usageError, "option '" + argument + "' needs a value");
            continue;
        }
        return failure(Action::usageError, "unknown option '" + argument + "'");
    }
    // Qt would abort without a display; an explicit platform is Qt's to judge.
    if (!platformGiven && !isSet(environment, "QT_QPA_PLATFORM") &&
        !isSet(environment, "DISPLAY") && !isSet(environment, "WAYLAND_DISPLAY"))
        return failure(Action::noDisplay,
                       "no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // The default value means run. The Qt options were only checked here; QApplication reads them
    // itself from the original argv.
    return {};
}

CommandLine CommandLine::parse(int argc, char** argv) {
    // Skips the program name; with an argc of 0 there is none to skip, and the list stays empty.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::map<std::string, std::string> environment;
    // Just the variables that the display check reads are copied. An unset one is left out, since
    // getenv gives null for it.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name)) environment[name] = value;
    return parse(arguments, environment);
}

std::string CommandLine::usage() {
    return "Usage: bellwick [OPTION]\n"
           "       bellwick COMMAND [ARGUMENT]...\n"
           "Plays short voice clips when the charger, the battery, the CPU, Wi-Fi, USB devices\n"
           "or your coding agents have something to say. Without an option it starts in the\n"
           "tray, or opens the settings of the Bellwick that is already running.\n"
           "\n"
           "  -h, --help       show this help and exit\n"
           "  -V, --version    show the version and exit\n"
           "\n"
           "The standard Qt options (-platform, -display, -style, -session, ...) are accepted.\n"
           "\n"
           "Commands, which need no display; a change goes through the running Bellwick when\n"
           "there is one, and to its files and settings when there is none:\n" +
           commandsHelp() +
           "\n"
           "Exit status: 0 on success, 1 when the action failed (the reason on standard error),\n"
           "2 for bad usage.\n"
           "See bellwick(1) for the files it uses and how to remove its agent hooks.\n";
}

std::string CommandLine::versionText() { return "bellwick " + std::string(version()) + "\n"; }

// Help and version go to standard output with status 0, as they were asked for. Errors go to
// standard error: bad usage gives 2 and repeats the usage text, a missing display gives 1 with the
// message alone.
int CommandLine::finish() const {
    switch (action) {
        case Action::run:
        case Action::command:
            return 0;
        case Action::help:
            std::fputs(usage().c_str(), stdout);
            return 0;
        case Action::version:
            std::fputs(versionText().c_str(), stdout);
            return 0;
        case Action::usageError:
            std::fprintf(stderr, "bellwick: %s\n%s", error.c_str(), usage().c_str());
            return 2;
        case Action::noDisplay:
            std::fprintf(stderr, "bellwick: %s\n", error.c_str());
            return 1;
    }
    return 1;
}

}  // namespace bellwick
