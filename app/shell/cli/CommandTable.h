#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/cli/CommandContext.h"

namespace bellwick {

// One form of a command, as the help lists it.
struct CommandUsage {
    std::string_view synopsis;  // "agents on|off NAME"
    std::string_view summary;
};

// A command of the command line: the words that name it ("agents", "remote container"), its
// forms, and what runs it with the arguments after those words.
struct Command {
    std::string_view words;
    std::span<const CommandUsage> usages;
    int (*run)(CommandContext& context, std::span<const std::string> arguments);
};

// Every command, in the order the help lists them.
std::span<const Command> commandTable();

// The command whose words begin the arguments, the one with most words when several do; none
// when no command does. `used` is then the number of words it took.
const Command* findCommand(std::span<const std::string> arguments, std::size_t* used = nullptr);
// Whether the first argument is the first word of a command.
bool startsCommand(std::span<const std::string> arguments);

// Runs the command the arguments name; its exit status.
int runCommand(std::span<const std::string> arguments, CommandContext& context);

// The help's lines for the commands.
std::string commandsHelp();
// The usage of one command, for its --help and its usage errors.
std::string usageOf(const Command& command);

}  // namespace bellwick
