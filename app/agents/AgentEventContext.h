#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bellwick {

// What an agent event says beside agent and event, from either way in. Every text value has
// been through boundedContextValue: valid UTF-8, no control characters, within its bound.
struct AgentEventContext {
    static constexpr std::size_t hostLimit = 64;  // a Linux host name's own bound
    static constexpr std::size_t projectLimit = 64;
    static constexpr std::size_t sessionLimit = 64;
    static constexpr std::size_t messageLimit = 200;
    static constexpr std::size_t ancestorsLimit = 16;

    std::string host;             // the machine the hook ran on; empty: not told
    std::string project;          // the working folder's last name
    std::string session;          // the agent's session id
    std::string message;          // a notification's text
    std::optional<int> agentPid;  // the process that ran the hook tool (local bus events only)
    // Its forebears as the tool saw them, nearest first (local bus events only): by the time
    // the event is weighed the shell that ran the tool has often ended, and with it the way up
    // through /proc.
    std::vector<int> agentAncestors;
    // The agent says again that it still waits, a while after its turn ended (Claude Code's
    // idle_prompt), rather than asking something new.
    bool reminder = false;

    bool operator==(const AgentEventContext&) const = default;
};

// A text value every way in carries, by the key it goes under.
struct AgentContextText {
    std::string_view key;
    std::string AgentEventContext::*value;
    std::size_t limit;
};

// In the order the tool writes them; the message, the one a line may cut, comes last.
inline constexpr std::array<AgentContextText, 4> agentContextTexts{{
    {"host", &AgentEventContext::host, AgentEventContext::hostLimit},
    {"project", &AgentEventContext::project, AgentEventContext::projectLimit},
    {"session", &AgentEventContext::session, AgentEventContext::sessionLimit},
    {"message", &AgentEventContext::message, AgentEventContext::messageLimit},
}};

// The value as a context field may hold it: bytes that are not UTF-8 and control characters
// (C0, DEL, C1) dropped, then cut to at most `limit` bytes at a character boundary.
std::string boundedContextValue(std::string_view raw, std::size_t limit);

// Keys and values as a bus signal's a{ss} brought them, at most a few dozen pairs.
using AgentEventFields = std::vector<std::pair<std::string, std::string>>;

// The context the fields give: each text value bounded as above; "pid" left out when it is not
// a positive decimal number; "ancestors" holds decimal pids separated by spaces, read up to the
// first that is not one; "reminder" is one when it is "1". Unknown keys are ignored; of a key
// given twice the first counts.
AgentEventContext contextOf(const AgentEventFields& fields);

}  // namespace bellwick
