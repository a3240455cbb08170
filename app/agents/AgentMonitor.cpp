#include "agents/AgentMonitor.h"

#include <string>

#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"

namespace bellwick {

AgentMonitor::AgentMonitor(SettingsStore& store, SoundRequests& soundPlayer, AgentBus& bus,
                           MainQueue& mainQueue, std::span<const AgentRow> agents)
    : store_(store),
      soundPlayer_(soundPlayer),
      bus_(bus),
      mainQueue_(mainQueue),
      self_(std::make_shared<AgentMonitor*>(this)) {
    for (const auto& agent : agents) observationCount_ += agent.events.size();
    observations_ = std::make_unique<Observation[]>(observationCount_);
    std::size_t i = 0;
    for (const auto& agent : agents)
        for (const auto& event : agent.events) {
            observations_[i].agent = &agent;
            observations_[i].event = &event;
            ++i;
        }
}

AgentMonitor::~AgentMonitor() { stop(); }

void AgentMonitor::start() {
    if (observing_) return;
    observing_ = true;
    std::weak_ptr<AgentMonitor*> weak = self_;
    for (std::size_t i = 0; i < observationCount_; ++i) {
        Observation* observation = &observations_[i];
        // A name that cannot be observed stays silent; the others still work.
        (void)bus_.addObserver(notificationName(*observation->agent, *observation->event),
                               [weak, observation](const AgentEventContext& context) {
                                   if (auto self = weak.lock())
                                       (*self)->schedule(*observation, context);
                               });
    }
}

void AgentMonitor::stop() {
    if (!observing_) return;
    bus_.removeAllObservers();
    observing_ = false;
}

void AgentMonitor::schedule(Observation& observation, const AgentEventContext& context) {
    // A flood of one name costs one waiting task, not one per signal: the task reads the
    // settings when it runs, so the signals folded into it would have asked for the same.
    {
        std::lock_guard lock(observation.mutex);
        observation.context = context;
        if (std::exchange(observation.pending, true)) return;
    }
    std::weak_ptr<AgentMonitor*> weak = self_;
    mainQueue_.post([weak, &observation] {
        auto self = weak.lock();
        if (!self) return;
        AgentEventContext context;
        {
            std::lock_guard lock(observation.mutex);
            observation.pending = false;
            context = std::move(observation.context);
        }
        (*self)->handle(*observation.event, context);
    });
}

void AgentMonitor::handle(const AgentEvent& event, const AgentEventContext& context) {
    const TriggerRow& trigger = event.trigger;
    if (!(store_.*trigger.groupSwitch)()) return;
    if (!(store_.*trigger.ownSwitch)()) return;
    const auto kind = event.member == "needs_you" ? SoundOrigin::Kind::agentNeedsYou
                                                  : SoundOrigin::Kind::agentDone;
    playTrigger(soundPlayer_, store_, trigger, SoundOrigin{kind, context});
}

}  // namespace bellwick
