#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentTable.h"

// An agent's shared file read as the agent reads it, and changed in its own text where the agent
// allows comments, so that they stay.
namespace bellwick::agentfile {

using json = nlohmann::ordered_json;

// The object the agent reads from the bytes; none when it reads none, or when the nesting goes
// deeper than any configuration file needs.
std::optional<json> parse(std::string_view bytes, AgentFileSyntax syntax);

// The comments the agent skips, in order; none in strict JSON.
std::vector<std::string_view> comments(std::string_view bytes, AgentFileSyntax syntax);

// The bytes changed from `before` (the document they hold) to `after` in their own text: only
// what goes is cut and what is new added, every comment and every other byte kept. None when
// the change cannot be made so: then the agent would read another document from the result, or
// a comment would be lost.
std::optional<std::string> edited(std::string_view bytes, AgentFileSyntax syntax,
                                  const json& before, const json& after);

}  // namespace bellwick::agentfile
