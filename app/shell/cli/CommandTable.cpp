/*
 * Holds the table of commands and does everything that depends on it: finding a command from the
 * typed words, running it and printing help. `runCommand` finds the command with the most matching
 * words, removes those words and passes the rest to its handler. The usage arrays serve both the
 * full help and the usage shown after a mistake, so a new form is described in one place.
 */
#include "shell/cli/CommandTable.h"

#include <algorithm>

#include "shell/cli/AgentCommands.h"
#include "shell/cli/ContainerCommand.h"
#include "shell/cli/RemoteCommands.h"
#include "shell/cli/SoundCommands.h"

namespace bellwick {
namespace {

constexpr CommandUsage agentsUsages[] = {
    {"agents", "list the coding agents: switch, file, whether the hooks are in place"},
    {"agents on|off NAME", "switch an agent on or off, as its switch on the Agents tab does"},
};
constexpr CommandUsage playUsages[] = {
    {"play AGENT EVENT", "play an agent's sound for an event: needs_you or done"},
    {"play TRIGGER", "play a trigger's sound: charger_plug, usb_plug, battery_20, ..."},
};
constexpr CommandUsage muteUsages[] = {{"mute", "mute all sounds"}};
constexpr CommandUsage unmuteUsages[] = {{"unmute", "let sounds play again"}};
constexpr CommandUsage remoteAddUsages[] = {
    {"remote add HOST [--agents NAME,...]",
     "set a machine up with your ssh, so its agents speak here"},
};
constexpr CommandUsage remoteTestUsages[] = {
    {"remote test HOST", "run the hook tool on HOST and tell whether its sound arrived"},
};
constexpr CommandUsage remoteRemoveUsages[] = {
    {"remote remove HOST [--local-only]",
     "undo what remote add did, on HOST and here (only here: --local-only)"},
};
constexpr CommandUsage remoteListUsages[] = {
    {"remote list", "the machines set up: agents, forwarding, when each last spoke"},
};
constexpr CommandUsage containerUsages[] = {
    {"remote container", "how a container reaches this desktop's agent socket"},
};

// Each entry joins the words to type, its usage forms and its handler. The order here is also the
// order of the help text.
constexpr Command commands[] = {
    {"agents", agentsUsages, runAgentsCommand},
    {"play", playUsages, runPlayCommand},
    {"mute", muteUsages, runMuteCommand},
    {"unmute", unmuteUsages, runUnmuteCommand},
    {"remote add", remoteAddUsages, runRemoteAddCommand},
    {"remote test", remoteTestUsages, runRemoteTestCommand},
    {"remote remove", remoteRemoveUsages, runRemoteRemoveCommand},
    {"remote list", remoteListUsages, runRemoteListCommand},
    {"remote container", containerUsages, runContainerCommand},
};

// The number of the command's words that begin the arguments, when all of them do.
std::size_t matching(const Command& command, std::span<const std::string> arguments) {
    std::string_view words = command.words;
    std::size_t count = 0;
    while (!words.empty()) {
        const auto space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        // A command matches whole or not at all: "remote" alone gives 0 for "remote add", as does
        // "remote list".
        if (count >= arguments.size() || arguments[count] != word) return 0;
        ++count;
        // Cuts off the word just compared: "remote add" becomes "add", then empty, and the count
        // ends at 2.
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
    return count;
}

std::string_view firstWord(const Command& command) {
    return command.words.substr(0, command.words.find(' '));
}

// Looks at every argument, so a help flag counts even after a name or another option.
bool asksForHelp(std::span<const std::string> arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& a) { return a == "-h" || a == "--help"; });
}

std::string lines(std::span<const CommandUsage> usages) {
    std::string text;
    for (const auto& usage : usages) {
        std::string synopsis(usage.synopsis);
        // A long form has its summary below it, in the summaries' column.
        if (synopsis.size() > 22) synopsis += "\n" + std::string(24, ' ');
        if (synopsis.size() < 22) synopsis.resize(22, ' ');
        text += "  " + synopsis + "  " + std::string(usage.summary) + "\n";
    }
    return text;
}

}  // namespace

std::span<const Command> commandTable() { return commands; }

// The longest match wins, whatever the table's order. For "remote add HOST" it returns "remote
// add" and sets `used` to 2; with no match it returns null and `used` is 0.
const Command* findCommand(std::span<const std::string> arguments, std::size_t* used) {
    const Command* best = nullptr;
    std::size_t most = 0;
    for (const auto& command : commands) {
        const std::size_t count = matching(command, arguments);
        if (count > most) {
            best = &command;
            most = count;
        }
    }
    if (used) *used = most;
    return best;
}

// Compares the first word alone, so "remote" or "remote typo" counts as a command here although
// `findCommand` finds none. `runCommand` then answers with the forms that do exist.
bool startsCommand(std::span<const std::string> arguments) {
    if (arguments.empty()) return false;
    return std::any_of(std::begin(commands), std::end(commands),
                       [&](const Command& c) { return firstWord(c) == arguments[0]; });
}

int runCommand(std::span<const std::string> arguments, CommandContext& context) {
    std::size_t used = 0;
    const Command* command = findCommand(arguments, &used);
    if (!command) {
        // A first word of commands with more words ("remote"): say which there are.
        context.err << "bellwick: unknown command '";
        // At most two words are repeated, as many as the longest command in the table has.
        for (std::size_t i = 0; i < arguments.size() && i < 2; ++i)
            context.err << (i ? " " : "") << arguments[i];
        context.err << "'\nUsage:\n";
        // For "remote typo" this prints the usage of all the "remote" commands; a first word that
        // begins no command leaves the heading with nothing under it.
        for (const auto& c : commands)
            if (!arguments.empty() && firstWord(c) == arguments[0])
                for (const auto& usage : c.usages)
                    context.err << "  bellwick " << usage.synopsis << "\n";
        return badUsage;
    }
    const auto rest = arguments.subspan(used);
    // Checked before the handler runs, so "mute --help" prints the usage and mutes nothing.
    // Asked-for help goes to standard output with success.
    if (asksForHelp(rest)) {
        context.out << usageOf(*command);
        return succeeded;
    }
    const int status = command->run(context, rest);
    // The handler reports what was wrong, and the usage follows on the error stream. A plain
    // failure gets no usage, since the command was typed correctly.
    if (status == badUsage) context.err << usageOf(*command);
    return status;
}

std::string commandsHelp() {
    std::string text;
    for (const auto& command : commands) text += lines(command.usages);
    return text;
}

// Unlike the full help, this leaves out the summaries and puts the program's name before each
// form, so a line can be typed as shown.
std::string usageOf(const Command& command) {
    std::string text = "Usage:\n";
    for (const auto& usage : command.usages)
        text += "  bellwick " + std::string(usage.synopsis) + "\n";
    return text;
}

}  // namespace bellwick
