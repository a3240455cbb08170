// What a desktop notice of an agent's event says.
#include "agents/AgentNotice.h"

#include <gtest/gtest.h>

namespace bellwick::test {
namespace {

// Each case names its agent and event by their wire names, looks both up in the real tables and
// compares the whole notice at once, so a change to one field shows up in the rows that depend on
// it.
TEST(AgentNoticeTest, SummaryByEventBodyByProjectMachineAndMessageOnePerSession) {
    struct Case {
        const char* name;
        const char* agent;
        const char* event;
        AgentEventContext context;
        DesktopNotice expected;
    };
    // The first expected string joins agent, machine and session with newlines and keeps empty
    // parts, so a bare signal from pi gives "pi\n\n". Sessions that differ therefore get strings
    // that differ.
    const Case cases[] = {
        {"needs you, here",
         "claude",
         "needs_you",
         {"", "bellwick", "s1", "Claude needs your permission to use Bash", std::nullopt, {}},
         {"claude\n\ns1",
          "Claude Code needs you",
          "bellwick\nClaude needs your permission to use Bash",
          {}}},
        {"done on another machine, no message",
         "codex",
         "done",
         {"build-box", "api", "s2", "", std::nullopt, {}},
         {"codex\nbuild-box\ns2", "Codex is done", "api on build-box", {}}},
        {"a machine but no project",
         "gemini",
         "done",
         {"build-box", "", "", "", std::nullopt, {}},
         {"gemini\nbuild-box\n", "Gemini CLI is done", "on build-box", {}}},
        {"a bare signal: nothing but the summary",
         "pi",
         "done",
         {},
         {"pi\n\n", "pi is done", "", {}}},
        {"a message alone",
         "claude",
         "needs_you",
         {"", "", "", "Waiting", std::nullopt, {}},
         {"claude\n\n", "Claude Code needs you", "Waiting", {}}},
        {"a local event's process, for Show",
         "claude",
         "done",
         {"", "web", "s", "", 4242, {}},
         {"claude\n\ns", "Claude Code is done", "web", {4242}}},
        {"this machine named: not said, its process and forebears for Show",
         "claude",
         "done",
         {"desk", "web", "s", "", 4242, {4241, 900}},
         {"claude\ndesk\ns", "Claude Code is done", "web", {4242, 4241, 900}}},
        {"another machine's process ids mean nothing here",
         "claude",
         "done",
         {"box", "web", "s", "", 4242, {}},
         {"claude\nbox\ns", "Claude Code is done", "web on box", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AgentRow& row = agent(c.agent);
        // findEvent's result is dereferenced unchecked, so a row may only name an event its agent
        // has. "desk" plays this machine: an event from "desk" or with no machine keeps process
        // 4242 and leaves the machine out of the body, while one from "box" reads "web on box" and
        // loses the process.
        EXPECT_EQ(agentNotice(row, *findEvent(row, c.event), c.context, "desk"), c.expected);
    }
}

}  // namespace
}  // namespace bellwick::test
