/*
 * Decides whether an agent's event may sound, from the last event remembered for each session.
 * Ordinary events pass and overwrite their session's entry; a reminder is checked against that
 * entry and uses it up.
 */
#include "agents/WaitReminders.h"

#include <algorithm>

namespace bellwick {
namespace {

// Session ids are the agents' own: the same id from two agents or two machines is two sessions.
std::string sessionKey(const AgentRow& agent, const AgentEventContext& context) {
    // The line breaks keep the parts apart, so "ab" with "c" and "a" with "bc" give different
    // keys.
    std::string key(agent.name);
    key.append(1, '\n').append(context.host).append(1, '\n').append(context.session);
    return key;
}

}  // namespace

bool WaitReminders::admit(const AgentRow& agent, const AgentEvent& event,
                          const AgentEventContext& context, bool remind) {
    if (context.reminder && !remind) return false;
    if (context.session.empty()) return true;
    const TimePoint now = clock_.now();
    const std::string key = sessionKey(agent, context);
    if (!context.reminder) {
        // A new entry clears `reminded`, so the next "done" may be followed by a reminder again.
        note(key, Last{now, event.member == "done", false});
        return true;
    }
    const auto found = sessions_.find(key);
    if (found == sessions_.end()) return false;
    Last& last = found->second;
    if (!last.done || last.reminded || now - last.at >= window) return false;
    // The time stays that of the "done": a reminder neither extends the window nor makes the
    // session newer.
    last.reminded = true;
    return true;
}

void WaitReminders::note(const std::string& session, Last last) {
    // A known session is overwritten without evicting another, as the map does not grow.
    if (!sessions_.contains(session) && sessions_.size() >= sessionLimit) {
        const auto oldest = std::min_element(
            sessions_.begin(), sessions_.end(),
            [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
        sessions_.erase(oldest);
    }
    sessions_[session] = last;
}

}  // namespace bellwick
