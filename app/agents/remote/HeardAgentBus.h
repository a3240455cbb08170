#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "agents/AgentTable.h"
#include "agents/remote/RemoteHeard.h"
#include "platform/AgentBus.h"
#include "platform/MainQueue.h"

namespace bellwick {

// A way in whose events are noted by the host they came from before they go on: every event
// that names a host, whether or not its agent's switch lets it play. However fast they come,
// at most one task waits on the main queue, holding the latest event of each host.
class HeardAgentBus final : public AgentBus {
  public:
    HeardAgentBus(AgentBus& inner, MainQueue& queue, RemoteHeard& heard,
                  std::span<const AgentRow> rows = agentTable());

    bool addObserver(const std::string& name, Handler handler) override;
    void removeAllObservers() override { inner_.removeAllObservers(); }

  private:
    struct Latest {
        std::string agent, event, project;
    };
    struct Waiting {
        explicit Waiting(RemoteHeard& heard) : heard(heard) {}
        RemoteHeard& heard;
        std::mutex mutex;
        std::map<std::string, Latest> hosts;  // guarded by mutex
    };
    void note(const std::string& host, const std::string& agent, const std::string& event,
              const std::string& project);

    AgentBus& inner_;
    MainQueue& queue_;
    // Queued work holds this weakly: it is dropped once the bus is gone.
    std::shared_ptr<Waiting> waiting_;
    std::map<std::string, std::pair<std::string, std::string>> names_;  // to agent and event
};

}  // namespace bellwick
