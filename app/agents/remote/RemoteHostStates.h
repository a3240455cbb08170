#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "agents/remote/RemoteHeard.h"
#include "agents/remote/RemoteHostRecords.h"

namespace bellwick {

// A host as `bellwick remote list` and the Agents tab show it.
struct RemoteHostState {
    std::string destination;
    std::string agents;     // "Claude Code, Codex", or "none"
    std::string state;      // whether its forwarding is in place
    std::string lastEvent;  // "3 minutes ago: Claude Code finished (shop)", or "never"
    bool ready = false;
};

std::vector<RemoteHostState> remoteHostStates(const RemoteHostRecords& records,
                                              const std::vector<HeardEvent>& heard, bool included,
                                              std::int64_t nowMs);

// The hosts set up from this desktop as they are now: their records, whether ~/.ssh/config
// includes their forwarding, and what was heard from them. Empty when none is set up, or
// the records cannot be read (then `error` says why).
std::vector<RemoteHostState> currentRemoteHosts(const Files& files, const FileLocations& locations,
                                                const std::vector<HeardEvent>& heard,
                                                std::int64_t nowMs, std::string* error = nullptr);

// "just now", "5 seconds ago", "3 minutes ago", "2 hours ago", "4 days ago".
std::string sinceText(std::int64_t thenMs, std::int64_t nowMs);

}  // namespace bellwick
