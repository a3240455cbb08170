#include "agents/SupportedAgents.h"

#include "agents/HookAgents.h"

namespace bellwick {

std::vector<std::string> supportedAgentNames() {
    // Claude Code and Codex keep installers of their own; the later agents are rows.
    std::vector<std::string> names{"Claude Code", "Codex"};
    for (const auto& row : hookAgents()) names.emplace_back(row.displayName);
    return names;
}

std::string supportedAgentsInWords() {
    const auto names = supportedAgentNames();
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace bellwick
