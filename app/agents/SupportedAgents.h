#pragma once

#include <string>
#include <vector>

namespace bellwick {

// The names of the agents Bellwick speaks for, as the Agents tab shows them, in its order.
std::vector<std::string> supportedAgentNames();

// The names in running text: "A, B and C".
std::string supportedAgentsInWords();

}  // namespace bellwick
