#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bellwick {

// What an agent event says beside agent and event, from either way in. Every value has been
// through boundedContextValue: valid UTF-8, no control characters, within its bound.
struct AgentEventContext {
    static constexpr std::size_t hostLimit = 64;  // a Linux host name's own bound
    static constexpr std::size_t projectLimit = 64;
    static constexpr std::size_t sessionLimit = 64;
    static constexpr std::size_t messageLimit = 200;

    std::string host;             // empty: this desktop
    std::string project;          // the working folder's last name
    std::string session;          // the agent's session id
    std::string message;          // a notification's text
    std::optional<int> agentPid;  // the hook's parent process (local bus events only)
    // The agent says again that it still waits, a while after its turn ended (Claude Code's
    // idle_prompt), rather than asking something new.
    bool reminder = false;

    bool operator==(const AgentEventContext&) const = default;
};

// The value as a context field may hold it: bytes that are not UTF-8 and control characters
// (C0, DEL, C1) dropped, then cut to at most `limit` bytes at a character boundary.
std::string boundedContextValue(std::string_view raw, std::size_t limit);

}  // namespace bellwick
