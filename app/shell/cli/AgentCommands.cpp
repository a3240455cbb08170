/*
 * Lists the agents or switches one of them, depending on whether any argument follows the command.
 * Listing joins three sources for each row: the switch state, the hooks found by the installer and
 * the file's path. Switching hands the change to the running app if there is one, and otherwise
 * runs the installer here and then stores the switch. Each path ends in an exit status, with
 * errors worded by the shared output helpers.
 */
#include "shell/cli/AgentCommands.h"

#include <algorithm>
#include <vector>

#include "shell/cli/AgentSwitchesHere.h"
#include "shell/cli/CommandOutput.h"

namespace bellwick {
namespace {

std::string agentWords(std::span<const AgentRow> rows) {
    std::string words;
    for (const auto& row : rows) words += (words.empty() ? "" : ", ") + std::string(row.name);
    return words;
}

int listAgents(CommandContext& context) {
    AgentInstallers& agents = context.agents();
    // Made once before the loop, so with a running app all rows are answered from the same reply.
    const auto isOn = agentSwitchesHere(context);
    std::vector<std::vector<std::string>> table{{"NAME", "AGENT", "SWITCH", "HOOKS", "FILE"}};
    std::vector<std::string> problems;
    for (const AgentRow& row : agents.rows()) {
        AgentInstaller& installer = agents[row];
        const bool on = isOn(row);
        const HookPresence presence = installer.presence();
        const std::string file = shownPath(installer.filePath(), context.locations);
        // Kept until the table is printed, so that the messages do not break into it. An
        // unreadable file shows as "unreadable" in its row and leaves the exit status at success.
        if (presence.error) problems.push_back(file + ": " + presence.error->description());
        table.push_back({std::string(row.name), std::string(row.displayName), on ? "on" : "off",
                         presence.error ? "unreadable" : (presence.installed ? "in place" : "none"),
                         file});
    }
    printColumns(context.out, table);
    for (const auto& problem : problems) context.err << "bellwick: " << problem << "\n";
    return succeeded;
}

int switchAgentNamed(CommandContext& context, const std::string& name, bool on) {
    AgentInstallers& agents = context.agents();
    const AgentRow* row = findAgent(agents.rows(), name);
    if (!row)
        return usageError(
            context, "no agent named '" + name + "' (one of " + agentWords(agents.rows()) + ")");
    const std::string done = std::string(row->displayName) + (on ? ": on" : ": off");
    // With the app running, nothing is written from here: the app changes the files and its own
    // settings, and a returned reason means it failed.
    if (context.app.isRunning()) {
        if (auto reason = context.app.setAgentEnabled(row->name, on))
            return failure(context, std::string(row->switchFailure) + ": " + *reason);
        context.out << done << "\n";
        return succeeded;
    }
    AgentInstaller& installer = agents[*row];
    // A result that holds an error tests true. Files come first and the setting after, so a failed
    // install or uninstall leaves the stored switch as it was.
    if (HookResult error = on ? installer.install() : installer.uninstall())
        return failure(context, std::string(row->switchFailure) + ": " + error->description());
    context.settings().set(agentSwitchKey(*row), on);
    context.out << done
                << (on ? " (Bellwick is not running: it speaks for the agent once it runs)" : "")
                << "\n";
    return succeeded;
}

}  // namespace

int runAgentsCommand(CommandContext& context, std::span<const std::string> arguments) {
    if (arguments.empty()) return listAgents(context);
    const std::string& verb = arguments[0];
    if (verb != "on" && verb != "off")
        return usageError(context, "unexpected argument '" + verb + "'");
    // The verb counts as an argument, so "on" alone has size 1 and is refused, as are two names
    // after it.
    if (arguments.size() != 2)
        return usageError(context, "agents " + verb + " takes the name of one agent");
    return switchAgentNamed(context, arguments[1], verb == "on");
}

}  // namespace bellwick
