#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bellwick {

// The Bellwick running in this session, as the command line reaches it.
class RunningApp {
  public:
    // None when done; the reason otherwise.
    using Outcome = std::optional<std::string>;

    virtual ~RunningApp() = default;

    virtual bool isRunning() = 0;
    virtual Outcome setAgentEnabled(std::string_view agent, bool on) = 0;
    // Each agent's switch by agent word; none when the app could not be asked.
    virtual std::optional<std::map<std::string, bool>> agentSwitches() = 0;
    virtual Outcome play(std::string_view soundKey) = 0;
    virtual Outcome setMuted(bool muted) = 0;
};

}  // namespace bellwick
