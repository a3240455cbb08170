/*
 * Checks which notification name the tool derives from its command line, and when it must look at
 * its input to do so. hookNotificationName() gets the arguments and a reader callback; the tests
 * pass callbacks that count calls, fail when called or return nothing. A result of nullopt means
 * that no event is posted. The agent words come from a table, which the second test swaps for one
 * with an additional row.
 */
#include "HookEvent.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/SeventhAgent.h"

namespace bellwick {
namespace {

// The input is read exactly where the decision needs it, and nowhere else.
TEST(HookEventTest, ReadsTheInputOnlyForNotificationsThatCarryTheType) {
    // No arguments at all mean claude and done. An agent word must match exactly, so "claude " and
    // "CODEX" give nothing, while an unknown event word still gives an event: codex with
    // "Needs_you" is done. For claude an empty word or "DONE" leads to the input, just as
    // "notification" does.
    const struct {
        std::vector<std::string_view> args;
        bool reads;
        std::optional<std::string> name;
    } rows[] = {
        {{}, false, "com.bellwick.agent.claude.done"},
        {{"claude"}, false, "com.bellwick.agent.claude.done"},
        {{"claude", "done"}, false, "com.bellwick.agent.claude.done"},
        {{"codex"}, false, "com.bellwick.agent.codex.done"},
        {{"codex", "needs_you"}, false, "com.bellwick.agent.codex.needs_you"},
        {{"codex", "Needs_you"}, false, "com.bellwick.agent.codex.done"},
        {{"codex", ""}, false, "com.bellwick.agent.codex.done"},
        {{""}, false, std::nullopt},
        {{"claude "}, false, std::nullopt},
        {{"CODEX", "needs_you"}, false, std::nullopt},
        {{"claude", "notification"}, true, "com.bellwick.agent.claude.needs_you"},
        {{"claude", ""}, true, "com.bellwick.agent.claude.needs_you"},
        {{"claude", "DONE"}, true, "com.bellwick.agent.claude.needs_you"},
        {{"gemini"}, false, "com.bellwick.agent.gemini.done"},
        {{"gemini", "notification"}, true, std::nullopt},
        {{"qwen", "done"}, false, "com.bellwick.agent.qwen.done"},
        {{"qwen", "notification"}, true, std::nullopt},
        {{"copilot", "needs_you"}, false, "com.bellwick.agent.copilot.needs_you"},
        {{"copilot", "notification"}, false, "com.bellwick.agent.copilot.done"},
        {{"opencode", "needs_you"}, false, "com.bellwick.agent.opencode.needs_you"},
        {{"opencode"}, false, "com.bellwick.agent.opencode.done"},
        // Droid's idle prompt follows a turn the user cancelled: no "needs you".
        {{"droid", "notification"}, true, std::nullopt},
        {{"droid", "done"}, false, "com.bellwick.agent.droid.done"},
        {{"kilo", "needs_you"}, false, "com.bellwick.agent.kilo.needs_you"},
        {{"kilo"}, false, "com.bellwick.agent.kilo.done"},
        // pi and Cline CLI have no "needs you" to post.
        {{"pi", "needs_you"}, false, std::nullopt},
        {{"pi", "done"}, false, "com.bellwick.agent.pi.done"},
        {{"cline", "needs_you"}, false, std::nullopt},
        {{"cline", "done"}, false, "com.bellwick.agent.cline.done"},
    };
    for (const auto& row : rows) {
        // Starts afresh for each row, so a read in one row can't hide a missing one in the next.
        int reads = 0;
        // The same idle prompt answers every row: for claude it means needs_you, for gemini, qwen
        // and droid it means no event.
        const auto name = hookNotificationName(row.args, [&]() -> std::optional<std::string> {
            ++reads;
            return R"({"notification_type":"idle_prompt"})";
        });
        // The row without arguments has no args[0] to print.
        const std::string args = row.args.empty() ? "(none)" : std::string(row.args[0]);
        // Where the input is needed it is read exactly once, as a pipe can't be read a second
        // time.
        EXPECT_EQ(reads, row.reads ? 1 : 0) << args;
        EXPECT_EQ(name, row.name) << args;
    }
}

// The tool knows the agents by their rows: a seventh row is a seventh agent word.
TEST(HookEventTest, ASeventhAgentsRowIsAnAgentOfTheTool) {
    // "ask" is no event word of this agent, so it falls back to done without a look at the input.
    // The claude row shows that the longer table keeps the agents it had.
    const struct {
        std::vector<std::string_view> args;
        std::optional<std::string> name;
    } rows[] = {
        {{"seventh"}, "com.bellwick.agent.seventh.done"},
        {{"seventh", "needs_you"}, "com.bellwick.agent.seventh.needs_you"},
        {{"seventh", "ask"}, "com.bellwick.agent.seventh.done"},
        {{"claude", "done"}, "com.bellwick.agent.claude.done"},
    };
    // Any call is a failure here; the nullopt only satisfies the return type.
    auto reader = []() -> std::optional<std::string> {
        ADD_FAILURE() << "its event word alone decides";
        return std::nullopt;
    };
    for (const auto& row : rows) {
        EXPECT_EQ(hookNotificationName(row.args, reader, test::tableWithSeventhAgent()), row.name)
            << row.args[0];
    }
    // Without the third argument the same word finds no row, which proves that the names above
    // came from the table passed in.
    EXPECT_EQ(hookNotificationName(std::vector<std::string_view>{"seventh"}, reader), std::nullopt)
        << "not an agent of the application's table";
}

TEST(HookEventTest, AnUnreadableInputGivesNoEvent) {
    // The same arguments give needs_you when the reader returns an idle prompt, so the missing
    // input alone makes the difference here.
    EXPECT_EQ(hookNotificationName(std::vector<std::string_view>{"claude", "notification"},
                                   [] { return std::optional<std::string>(); }),
              std::nullopt);
}

}  // namespace
}  // namespace bellwick
