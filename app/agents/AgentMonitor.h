#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>

#include "agents/AgentTable.h"
#include "platform/AgentBus.h"
#include "platform/MainQueue.h"

namespace bellwick {

class SettingsStore;
class SoundRequests;

// Turns the hook tool's notifications, for every agent of the table, into sound requests, from
// every way in the bus it is given joins (the session bus, the agent socket). It observes for
// the whole life of the application; the switches are read when a notification arrives.
class AgentMonitor {
  public:
    AgentMonitor(SettingsStore& store, SoundRequests& soundPlayer, AgentBus& bus,
                 MainQueue& mainQueue, std::span<const AgentRow> agents = agentTable());
    ~AgentMonitor();
    AgentMonitor(const AgentMonitor&) = delete;
    AgentMonitor& operator=(const AgentMonitor&) = delete;

    // Registers every agent's event names once; a second call does nothing.
    void start();
    // Removes all observations at once.
    void stop();
    bool isObserving() const { return observing_; }

  private:
    struct Observation {
        const AgentRow* agent;
        const AgentEvent* event;
        std::mutex mutex;  // the bus may call from another thread
        bool pending = false;
        AgentEventContext context;  // of the latest arrival
    };

    // Called by the bus, on any thread; hops to the main queue. A name that arrives while its
    // hop still waits is folded into it, and its context replaces the earlier one.
    void schedule(Observation& observation, const AgentEventContext& context);
    void handle(const AgentEvent& event, const AgentEventContext& context);

    SettingsStore& store_;
    SoundRequests& soundPlayer_;
    AgentBus& bus_;
    MainQueue& mainQueue_;
    bool observing_ = false;
    std::unique_ptr<Observation[]> observations_;
    std::size_t observationCount_ = 0;
    // Queued work holds this weakly: it is dropped once the monitor is gone.
    std::shared_ptr<AgentMonitor*> self_;
};

}  // namespace bellwick
