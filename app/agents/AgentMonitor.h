#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "agents/AgentTable.h"
#include "agents/WaitReminders.h"
#include "platform/AgentBus.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifier.h"
#include "platform/MainQueue.h"

namespace bellwick {

class SettingsStore;
class SoundRequests;

// Turns the hook tool's notifications, for every agent of the table, into sound requests, from
// every way in the bus it is given joins (the session bus, the agent socket), and, when the
// user wants them, into desktop notices. It observes for the whole life of the application; the
// switches are read when a notification arrives.
class AgentMonitor {
  public:
    AgentMonitor(SettingsStore& store, SoundRequests& soundPlayer, AgentBus& bus,
                 MainQueue& mainQueue, const Clock& clock,
                 std::span<const AgentRow> agents = agentTable());
    ~AgentMonitor();
    AgentMonitor(const AgentMonitor&) = delete;
    AgentMonitor& operator=(const AgentMonitor&) = delete;

    // Registers every agent's event names once; a second call does nothing.
    void start();
    // Removes all observations at once.
    void stop();
    bool isObserving() const { return observing_; }
    // The name of this machine (its nodename), which its own events carry as their host, on
    // the bus and through the agent socket alike: the project's name is then said without it.
    void setThisMachine(std::string_view host) {
        thisMachine_ = boundedContextValue(host, AgentEventContext::hostLimit);
    }
    // Where the notices go while "Show a notification" is on; none: nowhere.
    void setNotifier(DesktopNotifier* notifier) { notifier_ = notifier; }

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
    void handle(const AgentRow& agent, const AgentEvent& event, const AgentEventContext& context);

    SettingsStore& store_;
    SoundRequests& soundPlayer_;
    AgentBus& bus_;
    MainQueue& mainQueue_;
    WaitReminders reminders_;
    DesktopNotifier* notifier_ = nullptr;
    bool observing_ = false;
    std::string thisMachine_;
    std::unique_ptr<Observation[]> observations_;
    std::size_t observationCount_ = 0;
    // Queued work holds this weakly: it is dropped once the monitor is gone.
    std::shared_ptr<AgentMonitor*> self_;
};

}  // namespace bellwick
