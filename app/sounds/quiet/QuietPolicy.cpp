/*
 * Weighs a sound against an ordered list of rules and gives the reason of the first that holds it,
 * or none when it may play. The rules are closures built once over the store and the ports; they
 * read settings and state afresh for each sound, so a changed setting counts from the next one. A
 * rule that needs a port lets the sound through when that port is null. Order decides which reason
 * is reported when several rules would hold.
 */
#include "sounds/quiet/QuietPolicy.h"

#include <algorithm>
#include <cstdio>

#include "settings/SettingsStore.h"
#include "sounds/quiet/QuietHours.h"
#include "sounds/quiet/TimedMute.h"

namespace bellwick {
namespace {

using Reason = std::optional<std::string>;

std::string twentyFourHour(const LocalTime& time) {
    char text[8];
    // Modulo keeps clock values at two digits, so the text and its terminator take 6 of the 8
    // bytes; hour 24 shows as 00.
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour % 24, time.minute % 60);
    return text;
}

// Each rule reads its settings when it weighs a sound.
std::vector<HoldRule> standardRules(const QuietPorts& ports, const QuietPolicy& policy) {
    const SettingsStore& store = ports.store;
    const WallClock* wall = ports.wallClock;
    const DoNotDisturb* dnd = ports.doNotDisturb;
    TerminalFocus* focus = ports.focus;
    std::vector<HoldRule> rules;
    rules.push_back({QuietPolicy::mute, [&store](const SoundAsk&) -> Reason {
                         if (store.globalMute()) return "muted";
                         return std::nullopt;
                     }});
    rules.push_back({QuietPolicy::timedMute, [&store, wall, &policy](const SoundAsk&) -> Reason {
                         if (!wall) return std::nullopt;
                         auto end = TimedMute::end(store, wall->now());
                         if (!end) return std::nullopt;
                         return "muted until " + policy.timeText(wall->local(*end));
                     }});
    rules.push_back(
        {QuietPolicy::quietHours, [&store, wall, &policy](const SoundAsk& ask) -> Reason {
             if (!wall || !store.quietHoursEnabled()) return std::nullopt;
             if (store.quietHoursExceptNeedsYou() && ask.origin.needsYou()) return std::nullopt;
             const auto hours = QuietHours::of(store.quietHoursFrom(), store.quietHoursTo());
             if (!hours.contains(wall->local(wall->now()))) return std::nullopt;
             // An end at minute 435 gives 435 / 60 = 7 and 435 % 60 = 15, shown as 07:15 by the
             // default format.
             return "quiet hours until " + policy.timeText({hours.to / 60, hours.to % 60, 0});
         }});
    rules.push_back({QuietPolicy::doNotDisturb, [&store, dnd](const SoundAsk& ask) -> Reason {
                         if (!dnd || !store.quietInDoNotDisturb()) return std::nullopt;
                         if (store.doNotDisturbExceptNeedsYou() && ask.origin.needsYou())
                             return std::nullopt;
                         if (dnd->state() != DoNotDisturbState::on) return std::nullopt;
                         return "Do Not Disturb";
                     }});
    // Machine triggers have no terminal; an agent that is not known to be in front plays.
    rules.push_back({QuietPolicy::agentInFront, [&store, focus](const SoundAsk& ask) -> Reason {
                         if (!focus || !store.quietWhileAgentInFront()) return std::nullopt;
                         const auto& context = ask.origin.context;
                         if (!ask.origin.fromAgent() || !context.agentPid) return std::nullopt;
                         // A terminal is usually an ancestor of the agent's process, not that
                         // process itself, so the whole chain is asked about.
                         std::vector<int> lineage{*context.agentPid};
                         lineage.insert(lineage.end(), context.agentAncestors.begin(),
                                        context.agentAncestors.end());
                         if (focus->inFront(lineage) != InFront::yes) return std::nullopt;
                         return "the agent's terminal is in front";
                     }});
    rules.push_back({QuietPolicy::cooldown, [&store](const SoundAsk& ask) -> Reason {
                         if (!ask.lastPlayTime) return std::nullopt;
                         // With a cooldown of 2 seconds, a sound asked for 1.5 seconds after the
                         // last start is held, and one at exactly 2 plays.
                         if (toSeconds(ask.now - *ask.lastPlayTime) >= store.cooldownSeconds())
                             return std::nullopt;
                         return "within the cooldown";
                     }});
    return rules;
}

}  // namespace

// The rules get a reference to this object while it is still being built; they only store it, and
// call timeText() when a sound is weighed. The policy must therefore stay at its address while its
// rules can run, and the store and ports they refer to must outlive it.
QuietPolicy::QuietPolicy(QuietPorts ports)
    : rules_(standardRules(ports, *this)), timeText_(std::move(ports.timeText)) {}

std::optional<std::string> QuietPolicy::holdReason(const SoundAsk& ask) const {
    for (const auto& rule : rules_)
        if (auto reason = rule.holds(ask)) return reason;
    return std::nullopt;
}

std::optional<std::string> QuietPolicy::quietReason(TimePoint now) const {
    // With no last play time given, the cooldown cannot hold, so the answer leaves out that brief
    // pause. The ask refers to this local, which lives through the call.
    const SoundOrigin machine;
    return holdReason({"", "", machine, now, std::nullopt});
}

void QuietPolicy::insertBefore(std::string_view name, HoldRule rule) {
    auto at = std::find_if(rules_.begin(), rules_.end(),
                           [name](const HoldRule& r) { return r.name == name; });
    // An unknown name yields the end, so the rule is then weighed last. Its name is a view, whose
    // text must outlive the policy.
    rules_.insert(at, std::move(rule));
}

std::vector<std::string_view> QuietPolicy::ruleNames() const {
    std::vector<std::string_view> names;
    for (const auto& rule : rules_) names.push_back(rule.name);
    return names;
}

std::string QuietPolicy::timeText(const LocalTime& time) const {
    return timeText_ ? timeText_(time) : twentyFourHour(time);
}

}  // namespace bellwick
