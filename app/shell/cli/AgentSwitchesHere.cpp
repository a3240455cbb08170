/*
 * Picks the source of the switch states once, when the function is made, and returns a lookup over
 * it.
 */
#include "shell/cli/AgentSwitchesHere.h"

#include <map>
#include <optional>
#include <string>

namespace bellwick {

std::function<bool(const AgentRow& row)> agentSwitchesHere(CommandContext& context) {
    std::optional<std::map<std::string, bool>> switches;
    if (context.app.isRunning()) switches = context.app.agentSwitches();
    // The app's answers are copied in, but the context is held by reference and must outlive the
    // returned function.
    return [&context, switches](const AgentRow& row) {
        if (switches) {
            const auto it = switches->find(std::string(row.name));
            // An agent the app did not mention counts as off.
            return it != switches->end() && it->second;
        }
        return context.settings().get<bool>(agentSwitchKey(row)).value_or(false);
    };
}

}  // namespace bellwick
