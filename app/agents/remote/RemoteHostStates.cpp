/*
 * Joins the saved records, the events heard and the text of ~/.ssh/config into what is shown for
 * each host. currentRemoteHosts reads the two files and passes the results to remoteHostStates,
 * which reads no file and takes the time as an argument. The result keeps the order of the
 * records.
 */
#include "agents/remote/RemoteHostStates.h"

#include "agents/AgentTable.h"
#include "agents/remote/SshForwarding.h"

namespace bellwick {
namespace {

std::string counted(std::int64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s") + " ago";
}

std::string eventText(const HeardEvent& event) {
    const AgentRow* row = findAgent(agentTable(), event.agent);
    std::string text = row ? std::string(row->displayName) : event.agent;
    // Whatever is not "needs_you" reads as finished, and an agent without a row in the table is
    // shown by the word the event carried.
    text += event.event == "needs_you" ? " needed you" : " finished";
    if (!event.project.empty()) text += " (" + event.project + ")";
    return text;
}

}  // namespace

// Each division drops its remainder: 119 seconds are "1 minute ago" and 7199 seconds "1 hour ago".
// An event dated after nowMs, as when the clocks differ, gives a negative count and so "just now".
std::string sinceText(std::int64_t thenMs, std::int64_t nowMs) {
    const std::int64_t seconds = (nowMs - thenMs) / 1000;
    if (seconds < 5) return "just now";
    if (seconds < 60) return counted(seconds, "second");
    if (seconds < 3600) return counted(seconds / 60, "minute");
    if (seconds < 86400) return counted(seconds / 3600, "hour");
    return counted(seconds / 86400, "day");
}

std::vector<RemoteHostState> remoteHostStates(const RemoteHostRecords& records,
                                              const std::vector<HeardEvent>& heard, bool included,
                                              std::int64_t nowMs) {
    std::vector<RemoteHostState> states;
    for (const auto& host : records.hosts) {
        RemoteHostState state;
        state.destination = host.destination;
        for (const auto& word : host.agents) {
            const AgentRow* row = findAgent(agentTable(), word);
            state.agents +=
                (state.agents.empty() ? "" : ", ") + (row ? std::string(row->displayName) : word);
        }
        if (state.agents.empty()) state.agents = "none";
        // included is one answer for the whole ssh configuration, so the hosts of one call share
        // the same state.
        state.ready = included;
        state.state = included ? "forwarding set up" : "forwarding not included in ~/.ssh/config";
        state.lastEvent = "never";
        // Events carry the host's own name, hence nodename and not the destination. The first
        // match wins, which is the latest as long as heard is ordered newest first.
        for (const auto& event : heard)
            if (event.host == host.nodename) {
                state.lastEvent = sinceText(event.at, nowMs) + ": " + eventText(event);
                break;
            }
        states.push_back(std::move(state));
    }
    return states;
}

std::vector<RemoteHostState> currentRemoteHosts(const Files& files, const FileLocations& locations,
                                                const std::vector<HeardEvent>& heard,
                                                std::int64_t nowMs, std::string* error) {
    std::string problem;
    const auto records =
        RemoteHostRecords::load(files, RemoteHostRecords::file(locations), problem);
    if (!records) {
        if (error) *error = problem;
        return {};
    }
    const auto config = files.read(locations.home() / ".ssh" / "config");
    // A configuration that is missing or cannot be read counts as not including the forwarding; it
    // does not set error.
    const bool included =
        config.status == FileRead::Status::ok && SshForwarding::includes(config.bytes);
    return remoteHostStates(*records, heard, included, nowMs);
}

}  // namespace bellwick
