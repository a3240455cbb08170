#pragma once

#include <map>
#include <string>
#include <vector>

namespace bellwick {

// What the command line asks for. It is read before Qt starts, so --help and --version work
// without a display or a session bus.
struct CommandLine {
    enum class Action { run, help, version, usageError, noDisplay, command };

    Action action = Action::run;
    std::string error;  // for usageError and noDisplay: the line to show before the usage
    std::vector<std::string> arguments;  // for command: all of them, its words first

    // The arguments after the program name; `environment` stands for getenv.
    static CommandLine parse(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment);
    static CommandLine parse(int argc, char** argv);

    static std::string usage();
    static std::string versionText();

    // Prints what the action asks for and gives the exit status; none for run and command.
    int finish() const;
};

}  // namespace bellwick
