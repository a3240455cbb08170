#include "agents/ClaudeAgentMonitor.h"

#include <iterator>
#include <string>

#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

struct Observation {
    std::string_view name;
    std::string_view defaultKey;
};

// Row i has pending flag i.
constexpr Observation observations[] = {
    {"com.bellwick.agent.claude.needs_you", "claude_needs_you"},
    {"com.bellwick.agent.claude.done", "claude_done"},
    {"com.bellwick.agent.codex.needs_you", "codex_needs_you"},
    {"com.bellwick.agent.codex.done", "codex_done"},
    {"com.bellwick.agent.gemini.needs_you", "gemini_needs_you"},
    {"com.bellwick.agent.gemini.done", "gemini_done"},
    {"com.bellwick.agent.qwen.needs_you", "qwen_needs_you"},
    {"com.bellwick.agent.qwen.done", "qwen_done"},
    {"com.bellwick.agent.copilot.needs_you", "copilot_needs_you"},
    {"com.bellwick.agent.copilot.done", "copilot_done"},
    {"com.bellwick.agent.opencode.needs_you", "opencode_needs_you"},
    {"com.bellwick.agent.opencode.done", "opencode_done"},
};
static_assert(std::size(observations) == ClaudeAgentMonitor::observedNames);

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
    for (std::size_t i = 0; i < std::size(observations); ++i) {
        // A name that cannot be observed stays silent; the others still work.
        (void)bus_.addObserver(std::string(observations[i].name), [weak, i] {
            if (auto self = weak.lock()) (*self)->schedule(i, observations[i].defaultKey);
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
