#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/AgentBus.h"
#include "platform/MainQueue.h"

namespace bellwick {

class SettingsStore;
class SoundRequests;
struct TriggerRow;

// Turns the hook tool's notifications, for every agent, into sound requests. It observes for
// the whole life of the application; the switches are read when a notification arrives.
class ClaudeAgentMonitor {
  public:
    ClaudeAgentMonitor(SettingsStore& store, SoundRequests& soundPlayer, AgentBus& bus,
                       MainQueue& mainQueue);
    ~ClaudeAgentMonitor();
    ClaudeAgentMonitor(const ClaudeAgentMonitor&) = delete;
    ClaudeAgentMonitor& operator=(const ClaudeAgentMonitor&) = delete;

    // Claude Code's, Codex's, Gemini CLI's, Qwen Code's, Copilot CLI's and OpenCode's two.
    static constexpr std::size_t observedNames = 12;

    // Registers the names once; a second call does nothing.
    void start();
    // Removes all observations at once.
    void stop();
    bool isObserving() const { return observing_; }

    // Called by the bus, on any thread; each hops to the main queue. A name that arrives while
    // its hop still waits is folded into it.
    void claudeNeedsYou();
    void claudeDone();
    void codexNeedsYou();
    void codexDone();

  private:
    void schedule(std::size_t index, std::string_view defaultKey);
    void handle(const TriggerRow& row);

    SettingsStore& store_;
    SoundRequests& soundPlayer_;
    AgentBus& bus_;
    MainQueue& mainQueue_;
    bool observing_ = false;
    std::array<std::atomic<bool>, observedNames> pending_{};
    // Queued work holds this weakly: it is dropped once the monitor is gone.
    std::shared_ptr<ClaudeAgentMonitor*> self_;
};

}  // namespace bellwick
