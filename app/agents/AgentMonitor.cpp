#include "agents/AgentMonitor.h"

#include <string>

#include "agents/AgentNotice.h"
#include "agents/SpokenName.h"
#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"

namespace bellwick {

AgentMonitor::AgentMonitor(SettingsStore& store, SoundRequests& soundPlayer, AgentBus& bus,
                           MainQueue& mainQueue, const Clock& clock,
                           std::span<const AgentRow> agents)
    : store_(store),
      soundPlayer_(soundPlayer),
      bus_(bus),
      mainQueue_(mainQueue),
      reminders_(clock),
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
        (*self)->handle(*observation.agent, *observation.event, context);
    });
}

// The switches and the play rule do not look at the context; the quiet rules, the project's name
// said after the sound and the notice do. The notice is the silent way to tell: mute, the
// cooldown and the quiet rules are about sounds, and leave it be. The agent's and the event's
// switches, and the reminder rule, say whether the event is worth telling at all.
void AgentMonitor::handle(const AgentRow& agent, const AgentEvent& event,
                          const AgentEventContext& context) {
    const TriggerRow& trigger = event.trigger;
    if (!(store_.*trigger.groupSwitch)()) return;
    // Before the event's own switch: with "done" silent, the minute reminder may be the one
    // sound the user kept.
    if (!reminders_.admit(agent, event, context, store_.remindWhenAgentWaits())) return;
    if (!(store_.*trigger.ownSwitch)()) return;
    if (store_.sayProjectName())
        soundPlayer_.speakAfterNextSound(spokenEventLine(context, thisMachine_));
    const auto kind = event.member == "needs_you" ? SoundOrigin::Kind::agentNeedsYou
                                                  : SoundOrigin::Kind::agentDone;
    playTrigger(soundPlayer_, store_, trigger, SoundOrigin{kind, context});
    if (notifier_ && store_.showAgentNotifications())
        notifier_->show(agentNotice(agent, event, context, thisMachine_));
}

}  // namespace bellwick
