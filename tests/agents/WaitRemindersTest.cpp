// When an agent's reminder that it still waits sounds: on virtual time, per session.
#include "agents/WaitReminders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

// One event and the expected answer. The last two fields have defaults, so a step names an agent
// or a host only where the case is about telling sessions apart.
struct Step {
    // Relative, so times add up: in the case about the 90 s, the second done comes at 89.9 s and
    // its reminder at 179.9 s. That is exactly 90 s later and already silent.
    double after;         // seconds since the step before
    const char* what;     // "done", "needs_you" or "reminder"
    const char* session;  // "" for none
    bool sounds;
    const char* agent = "claude";
    const char* host = "";
};

struct Case {
    const char* name;
    // The user's setting, passed to admit() at every step. It holds back reminders only; done and
    // needs_you sound either way.
    bool remind;
    std::vector<Step> steps;
};

TEST(WaitRemindersTest, AReminderSoundsOnceForARecentDoneOfItsOwnSession) {
    const Case cases[] = {
        {"the minute reminder after done",
         true,
         {{0, "done", "a", true}, {60, "reminder", "a", true}}},
        {"the setting off: never",
         false,
         {{0, "done", "a", true}, {60, "reminder", "a", false}, {0, "needs_you", "a", true}}},
        {"once, not at every repeat",
         true,
         {{0, "done", "a", true},
          {60, "reminder", "a", true},
          {10, "reminder", "a", false},
          {10, "reminder", "a", false}}},
        {"just inside and just past the 90 s",
         true,
         {{0, "done", "a", true},
          {89.9, "reminder", "a", true},
          {0, "done", "b", true},
          {90, "reminder", "b", false}}},
        {"a new done brings a new reminder",
         true,
         {{0, "done", "a", true},
          {60, "reminder", "a", true},
          {30, "done", "a", true},
          {60, "reminder", "a", true}}},
        {"after a permission prompt the last sound was not done",
         true,
         {{0, "done", "a", true}, {20, "needs_you", "a", true}, {40, "reminder", "a", false}}},
        {"a session never heard of", true, {{0, "done", "a", true}, {60, "reminder", "b", false}}},
        {"another session's events leave it be",
         true,
         {{0, "done", "a", true},
          {30, "done", "b", true},
          {10, "needs_you", "b", true},
          {20, "reminder", "a", true},
          {5, "reminder", "b", false}}},
        {"the same id from another agent or machine is another session",
         true,
         {{0, "done", "a", true},
          {60, "reminder", "a", false, "qwen"},
          {0, "reminder", "a", false, "claude", "build-box"},
          {0, "reminder", "a", true}}},
        {"without a session id: as the setting says",
         true,
         {{0, "done", "", true}, {60, "reminder", "", true}, {60, "reminder", "", true}}},
        {"without a session id, the setting off", false, {{0, "reminder", "", false}}},
        {"events that are no reminder always sound",
         false,
         {{0, "needs_you", "a", true}, {0, "needs_you", "a", true}, {0, "done", "", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and a new WaitReminders for each case, since what was heard from a session
        // would otherwise leak into the next case that uses the id "a".
        VirtualQueue clock;
        WaitReminders reminders(clock);
        int index = 0;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(index++);
            // Time moves before the event is admitted, so a step of 0 happens at the same instant
            // as the one before it.
            clock.advanceSeconds(step.after);
            const AgentRow& row = agent(step.agent);
            const bool reminder = std::string(step.what) == "reminder";
            // A reminder is no event of its own: it is needs_you with the context's reminder flag
            // set. Looking up "reminder" in the row is therefore avoided.
            const AgentEvent* event = findEvent(row, reminder ? "needs_you" : step.what);
            // Has to be fatal, because the pointer is dereferenced below.
            ASSERT_NE(event, nullptr);
            AgentEventContext context;
            context.host = step.host;
            context.session = step.session;
            context.reminder = reminder;
            // admit() both answers and remembers, so steps that always sound matter too: a done
            // opens the window for one reminder, a needs_you closes it, and a reminder that sounds
            // uses it up.
            EXPECT_EQ(reminders.admit(row, *event, context, c.remind), step.sounds);
        }
    }
}

TEST(WaitRemindersTest, ManySessionsForgetTheOneHeardFromLongestAgo) {
    VirtualQueue clock;
    WaitReminders reminders(clock);
    const AgentRow& claude = agent("claude");
    const AgentEvent& done = *findEvent(claude, "done");
    const AgentEvent& needsYou = *findEvent(claude, "needs_you");
    auto context = [](int session, bool reminder) {
        AgentEventContext c;
        c.session = "s" + std::to_string(session);
        c.reminder = reminder;
        return c;
    };
    // The bound is inclusive, so sessionLimit + 1 sessions report done, one more than are kept,
    // and session 0 is the one pushed out.
    for (int i = 0; i <= int(WaitReminders::sessionLimit); ++i) {
        reminders.admit(claude, done, context(i, false), true);
        // Gives every session its own time, so the oldest is clear. Session 1 ends up sessionLimit
        // times 0.1 s old, which must stay under the 90 s window; with a limit of 900 or more its
        // reminder would be refused for age.
        clock.advanceSeconds(0.1);
    }
    // Asked first on purpose of order: if this refused reminder entered session 0 again, session 1
    // would be the oldest and drop out, and the next check would fail.
    EXPECT_FALSE(reminders.admit(claude, needsYou, context(0, true), true)) << "forgotten";
    EXPECT_TRUE(reminders.admit(claude, needsYou, context(1, true), true));
    EXPECT_TRUE(
        reminders.admit(claude, needsYou, context(int(WaitReminders::sessionLimit), true), true));
}

}  // namespace
}  // namespace bellwick::test
