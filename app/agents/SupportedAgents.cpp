/*
 * Reads the agent table's display names in row order and joins them into a phrase.
 */
#include "agents/SupportedAgents.h"

#include "agents/AgentTable.h"

namespace bellwick {

std::vector<std::string> supportedAgentNames() {
    std::vector<std::string> names;
    for (const auto& row : agentTable()) names.emplace_back(row.displayName);
    return names;
}

std::string supportedAgentsInWords() {
    const auto names = supportedAgentNames();
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the last name follows " and ": two names give "A and B", one stands alone.
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace bellwick
