#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "agents/AgentEventContext.h"
#include "agents/AgentTable.h"
#include "platform/Clock.h"

namespace bellwick {

// Which of the agents' reminders that they still wait are worth a sound. An agent that reminds
// (Claude Code a minute after a turn ends unanswered) would otherwise follow every "done" with a
// second "needs you"; the user chooses whether it sounds at all, and it sounds once per "done".
class WaitReminders {
  public:
    // A reminder counts for the "done" of its session this recently.
    static constexpr Duration window = seconds(90);
    // Sessions remembered; the one heard from longest ago goes first.
    static constexpr std::size_t sessionLimit = 64;

    explicit WaitReminders(const Clock& clock) : clock_(clock) {}

    // Whether the event may sound, noting it as its session's last event when it may. A reminder
    // sounds only while `remind` is on, and then for a session whose last sound was its "done"
    // less than `window` ago, once. One without a session cannot be told apart from the
    // others: it sounds while `remind` is on.
    bool admit(const AgentRow& agent, const AgentEvent& event, const AgentEventContext& context,
               bool remind);

  private:
    struct Last {
        TimePoint at;
        bool done = false;
        bool reminded = false;
    };

    void note(const std::string& session, Last last);

    const Clock& clock_;
    std::map<std::string, Last> sessions_;
};

}  // namespace bellwick
