#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "agents/remote/RemoteHeard.h"
#include "agents/remote/RemoteHostName.h"
#include "agents/remote/RemoteSetupPorts.h"

namespace bellwick {

// `bellwick remote test HOST`: runs the hook tool on the host through a connection of its
// own, as the user's `ssh HOST` makes it, and tells whether its event reached the running
// Bellwick, and if not, where it got lost. A socket left over from an earlier connection is
// cleared by that first run, and one more connection tries again.
class RemoteTest {
  public:
    // The event the running app heard from the host since the moment; none within the wait.
    using WaitForEvent = std::function<std::optional<HeardEvent>(
        const std::string& host, std::int64_t sinceMs, std::chrono::milliseconds wait)>;
    // Long enough for the hook tool's own deadline and the app's note of the event.
    static constexpr std::chrono::milliseconds eventWait{5000};
    // Where the forwarding failed, only another connection's could have carried it.
    static constexpr std::chrono::milliseconds shortWait{1500};

    RemoteTest(const RemoteSetupPorts& ports, RemoteSteps& steps, WaitForEvent wait)
        : ports_(ports), steps_(steps), wait_(std::move(wait)) {}

    // `agentOn` says whether an agent's switch is on here, when known.
    bool run(const RemoteHostName& host,
             const std::function<std::optional<bool>(std::string_view agent)>& agentOn);

  private:
    const RemoteSetupPorts& ports_;
    RemoteSteps& steps_;
    WaitForEvent wait_;
};

}  // namespace bellwick
