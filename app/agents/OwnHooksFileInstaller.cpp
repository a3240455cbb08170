/*
 * Turns an agent row and the tool's path into the JSON text of a hooks file. The base class asks
 * for it through contents(), which hands its own row to the static fileContents().
 */
#include "agents/OwnHooksFileInstaller.h"

#include <nlohmann/json.hpp>

#include "agents/AgentTable.h"
#include "agents/HookGroups.h"

namespace bellwick {

using nlohmann::json;

OwnHooksFileInstaller::OwnHooksFileInstaller(const AgentRow& row, AgentPorts ports)
    : OwnFileInstaller(row, std::move(ports)) {}

std::string OwnHooksFileInstaller::fileContents(const AgentRow& row,
                                                const std::filesystem::path& tool) {
    // Starts as an object, so a row without hooks gives {} and not null.
    json hooks = json::object();
    for (const auto& hook : row.hooks) {
        json entry{{"type", "command"}, {"bash", hookgroups::command(tool, row.name, hook.word)}};
        if (hook.timeout != 0) entry["timeoutSec"] = hook.timeout;
        if (!hook.matcher.empty()) entry["matcher"] = hook.matcher;
        // Keyed by event: a second hook for the same event would replace the first.
        hooks[std::string(hook.event)] = json::array({std::move(entry)});
    }
    const json document{{"version", 1}, {"hooks", std::move(hooks)}};
    auto text = hookgroups::serialise(document).value_or(std::string());
    if (!text.empty()) text += '\n';
    return text;
}

std::string OwnHooksFileInstaller::contents(const std::filesystem::path& tool) const {
    return fileContents(row(), tool);
}

}  // namespace bellwick
