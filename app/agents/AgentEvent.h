#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bellwick {

// What an agent's event may tell beside its agent and event word: the hook tool appends it to
// its signal as a{ss} ("project", "session", "message", "pid"), and the agent socket carries
// it on its line.
struct AgentEventContext {
    std::string host;             // empty: this desktop
    std::string project;          // the working folder's last name
    std::string session;          // the agent's session id
    std::string message;          // a notification's text
    std::optional<int> agentPid;  // the process that ran the hook tool (local bus events only)
    // Its forebears as the tool saw them, nearest first: by the time the event is weighed the
    // shell that ran the tool has often ended, and with it the way up through /proc.
    std::vector<int> agentAncestors;

    static constexpr std::size_t projectCap = 64;
    static constexpr std::size_t sessionCap = 64;
    static constexpr std::size_t messageCap = 200;
    static constexpr std::size_t ancestorsCap = 16;

    bool operator==(const AgentEventContext&) const = default;
};

// Keys and values as they came, at most a few dozen pairs.
using AgentEventFields = std::vector<std::pair<std::string, std::string>>;

// The context the fields give: each known key's value cut to its bound, on a whole character,
// with control characters dropped, a "pid" that is not a positive decimal number left out;
// "ancestors" holds decimal pids separated by spaces, read up to the first that is not one.
// Unknown keys are ignored; of a key given twice the first counts.
AgentEventContext contextOf(const AgentEventFields& fields);

// The text with control characters and broken UTF-8 dropped, at most `cap` bytes, cut on a
// whole character.
std::string boundedText(std::string_view text, std::size_t cap);

}  // namespace bellwick
