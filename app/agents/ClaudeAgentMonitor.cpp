#include "agents/ClaudeAgentMonitor.h"

#include <string>

#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

struct Observation {
    std::string_view name;
    void (ClaudeAgentMonitor::*handler)();
};

constexpr Observation observations[] = {
    {"com.bellwick.agent.claude.needs_you", &ClaudeAgentMonitor::claudeNeedsYou},
    {"com.bellwick.agent.claude.done", &ClaudeAgentMonitor::claudeDone},
    {"com.bellwick.agent.codex.needs_you", &ClaudeAgentMonitor::codexNeedsYou},
    {"com.bellwick.agent.codex.done", &ClaudeAgentMonitor::codexDone},
};

}  // namespace

ClaudeAgentMonitor::ClaudeAgentMonitor(SettingsStore& store, SoundRequests& soundPlayer,
                                       AgentBus& bus, MainQueue& mainQueue)
    : store_(store),
      soundPlayer_(soundPlayer),
      bus_(bus),
      mainQueue_(mainQueue),
      self_(std::make_shared<ClaudeAgentMonitor*>(this)) {}

ClaudeAgentMonitor::~ClaudeAgentMonitor() { stop(); }

void ClaudeAgentMonitor::start() {
    if (observing_) return;
    observing_ = true;
    std::weak_ptr<ClaudeAgentMonitor*> weak = self_;
    for (const auto& observation : observations) {
        // A name that cannot be observed stays silent; the others still work.
        (void)bus_.addObserver(std::string(observation.name), [weak, observation] {
            if (auto self = weak.lock()) ((*self)->*observation.handler)();
        });
    }
}

void ClaudeAgentMonitor::stop() {
    if (!observing_) return;
    bus_.removeAllObservers();
    observing_ = false;
}

// Each handler's pending flag is its row in the table above.
void ClaudeAgentMonitor::claudeNeedsYou() { schedule(0, "claude_needs_you"); }
void ClaudeAgentMonitor::claudeDone() { schedule(1, "claude_done"); }
void ClaudeAgentMonitor::codexNeedsYou() { schedule(2, "codex_needs_you"); }
void ClaudeAgentMonitor::codexDone() { schedule(3, "codex_done"); }

void ClaudeAgentMonitor::schedule(std::size_t index, std::string_view defaultKey) {
    // A flood of one name costs one waiting task, not one per signal: the task reads the
    // settings when it runs, so the signals folded into it would have asked for the same.
    if (pending_[index].exchange(true)) return;
    const TriggerRow* row = &trigger(defaultKey);
    std::weak_ptr<ClaudeAgentMonitor*> weak = self_;
    mainQueue_.post([weak, row, index] {
        if (auto self = weak.lock()) {
            (*self)->pending_[index] = false;
            (*self)->handle(*row);
        }
    });
}

void ClaudeAgentMonitor::handle(const TriggerRow& row) {
    if (!(store_.*row.groupSwitch)()) return;
    if (!(store_.*row.ownSwitch)()) return;
    playTrigger(soundPlayer_, store_, row);
}

}  // namespace bellwick
