// The built tool, run as a process against a private session bus.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BusObserver.h"
#include "HookProcess.h"
#include "PrivateBus.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

// This payload has two jobs: rows pass it as real input, and rows without input get it on a pipe
// that stays open, so a tool that wrongly read it would find a valid request. TruncatedJson keeps
// its first 40 bytes, which end one letter into the type's value.
const std::string kPermission = R"({"session_id":"s","notification_type":"permission_prompt"})";

// One call of the tool and what must come of it. A row without an expected signal still has to
// exit with 0 and print nothing.
struct Row {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    // Bytes on standard input, closed after; nothing: a pipe that never ends.
    std::optional<std::string> input;
    std::optional<AgentSignal> expected;
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it, a failing
// row would be shown as raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The signature a{ss} is a D-Bus dictionary from string to string. The fields it carries are not
// filled in here, because they depend on the running process; the test body checks them one by
// one.
AgentSignal signal(const char* agent, const char* event) {
    return {std::string("com.bellwick.agent.") + agent, event, "a{ss}"};
}

// The value goes in as raw JSON, so the caller brings the quotes: typed("7") makes a number, while
// a string type needs its own quotation marks inside the argument.
std::string typed(const std::string& valueJson) {
    return R"({"hook_event_name":"Notification","notification_type":)" + valueJson + "}";
}

// Valid and asking for the user, but padded to `size` bytes.
std::string paddedPermission(std::size_t size) {
    // The size must be at least that of head and tail together, 50 bytes, or the unsigned
    // subtraction below wraps round. For 1048576 bytes the padding is 1048526 letters.
    const std::string head = R"({"notification_type":"permission_prompt","pad":")";
    const std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// An empty string and nullopt differ: EmptyInput is a pipe closed at once, while nullopt is a call
// that must finish without waiting for its input. The same type can also mean different things by
// agent: idle_prompt is needs_you for claude, but silence for qwen and droid.
std::vector<Row> rows() {
    // 1048576 bytes. Input of exactly this size must still be understood; the row with ten times
    // as much is equally valid JSON, so its silence can come only from its size.
    constexpr std::size_t kCap = std::size_t{1} << 20;
    return {
        {"NoArguments", {}, std::nullopt, signal("claude", "done")},
        {"CodexAlone", {"codex"}, std::nullopt, signal("codex", "done")},
        {"CodexNeedsYou", {"codex", "needs_you"}, std::nullopt, signal("codex", "needs_you")},
        {"CodexOtherWord", {"codex", "notification"}, std::nullopt, signal("codex", "done")},
        {"ExtraArgumentsIgnored",
         {"codex", "needs_you", "done"},
         std::nullopt,
         signal("codex", "needs_you")},
        {"AgentInOtherCase", {"Claude"}, std::nullopt, std::nullopt},
        {"UnknownAgent", {"cursor", "done"}, std::nullopt, std::nullopt},
        {"ClaudeDoneIgnoresInput", {"claude", "done"}, std::nullopt, signal("claude", "done")},
        {"PermissionPrompt",
         {"claude", "notification"},
         kPermission,
         signal("claude", "needs_you")},
        {"IdlePrompt",
         {"claude", "notification"},
         typed(R"("idle_prompt")"),
         signal("claude", "needs_you")},
        {"ElicitationDialog",
         {"claude", "notification"},
         typed(R"("elicitation_dialog")"),
         signal("claude", "needs_you")},
        {"OtherType", {"claude", "notification"}, typed(R"("auth_success")"), std::nullopt},
        {"TypeInOtherCase", {"claude", "notification"}, typed(R"("Idle_Prompt")"), std::nullopt},
        {"NullType", {"claude", "notification"}, typed("null"), std::nullopt},
        {"NumberType", {"claude", "notification"}, typed("7"), std::nullopt},
        {"MissingType", {"claude", "notification"}, R"({"message":"idle_prompt"})", std::nullopt},
        {"NestedTypeOnly",
         {"claude", "notification"},
         R"({"x":{"notification_type":"idle_prompt"}})",
         std::nullopt},
        {"EmptyInput", {"claude", "notification"}, "", std::nullopt},
        {"ArrayInput", {"claude", "notification"}, "[" + kPermission + "]", std::nullopt},
        {"NotJson", {"claude", "notification"}, "permission_prompt", std::nullopt},
        {"TruncatedJson", {"claude", "notification"}, kPermission.substr(0, 40), std::nullopt},
        {"InputAtTheCap",
         {"claude", "notification"},
         paddedPermission(kCap),
         signal("claude", "needs_you")},
        {"InputOverTheCap", {"claude", "notification"}, paddedPermission(10 * kCap), std::nullopt},
        {"DoneInOtherCaseReadsInput",
         {"claude", "Done"},
         kPermission,
         signal("claude", "needs_you")},
        // The agents added later: each as its installer calls it.
        {"GeminiDone", {"gemini", "done"}, std::nullopt, signal("gemini", "done")},
        {"GeminiToolPermission",
         {"gemini", "notification"},
         R"({"hook_event_name":"Notification","notification_type":"ToolPermission",)"
         R"("message":"Tool Confirm Shell Command requires execution"})",
         signal("gemini", "needs_you")},
        {"GeminiOtherNotification",
         {"gemini", "notification"},
         typed(R"("permission_prompt")"),
         std::nullopt},
        {"QwenDone", {"qwen", "done"}, std::nullopt, signal("qwen", "done")},
        {"QwenPermission", {"qwen", "notification"}, kPermission, signal("qwen", "needs_you")},
        // Qwen Code's idle prompt closes every turn; its Stop already says done.
        {"QwenIdlePrompt", {"qwen", "notification"}, typed(R"("idle_prompt")"), std::nullopt},
        {"CopilotNeedsYou", {"copilot", "needs_you"}, std::nullopt, signal("copilot", "needs_you")},
        {"CopilotDone", {"copilot", "done"}, std::nullopt, signal("copilot", "done")},
        {"OpenCodeNeedsYou",
         {"opencode", "needs_you"},
         std::nullopt,
         signal("opencode", "needs_you")},
        {"OpenCodeDone", {"opencode", "done"}, std::nullopt, signal("opencode", "done")},
        {"OpenCodeInOtherCase", {"OpenCode", "done"}, std::nullopt, std::nullopt},
        {"DroidPermission",
         {"droid", "notification"},
         R"json({"hook_event_name":"Notification","message":"Factory CLI needs permission to )json"
         R"json(execute 1 tool(s)","notification_type":"permission_prompt"})json",
         signal("droid", "needs_you")},
        {"DroidQuestion",
         {"droid", "notification"},
         typed(R"("elicitation_dialog")"),
         signal("droid", "needs_you")},
        // Droid sends it when the user stopped the turn, at the keyboard already.
        {"DroidStoppedByTheUser",
         {"droid", "notification"},
         R"({"hook_event_name":"Notification","message":"Agent stopped by user and is )"
         R"(waiting for input","notification_type":"idle_prompt"})",
         std::nullopt},
        {"DroidDone", {"droid", "done"}, std::nullopt, signal("droid", "done")},
        {"KiloNeedsYou", {"kilo", "needs_you"}, std::nullopt, signal("kilo", "needs_you")},
        {"KiloDone", {"kilo", "done"}, std::nullopt, signal("kilo", "done")},
        {"PiDone", {"pi", "done"}, std::nullopt, signal("pi", "done")},
        {"PiHasNoNeedsYou", {"pi", "needs_you"}, std::nullopt, std::nullopt},
        {"ClineDone", {"cline", "done"}, std::nullopt, signal("cline", "done")},
        {"ClineHasNoNeedsYou", {"cline", "needs_you"}, std::nullopt, std::nullopt},
    };
}

class HookToolTest : public ::testing::TestWithParam<Row> {
  protected:
    // The daemon starts with the first test that asks for it and then serves every row, so each
    // row must leave no signal behind for the next.
    PrivateBus* bus_ = &PrivateBus::shared();
    // gtest builds a new fixture for each row, so each call gets its own folder. HOME and
    // XDG_RUNTIME_DIR both point there, which keeps the user's own settings and sockets out of the
    // result.
    TempDir home_;
};

TEST_P(HookToolTest, PostsExactlyTheExpectedSignalAndStaysSilent) {
    const Row& row = GetParam();
    // Must be listening before the tool runs: a bus does not keep signals for those who subscribe
    // later.
    BusObserver observer(bus_->address());
    const auto env = HookProcess::environment({{"DBUS_SESSION_BUS_ADDRESS", bus_->address()},
                                               {"HOME", home_.path().string()},
                                               {"XDG_RUNTIME_DIR", home_.path().string()}});
    // Where the input must not be read, it is there but never ends: reading would hang.
    const HookInputPlan input =
        row.input ? HookInputPlan{*row.input, true} : HookInputPlan{kPermission, false};

    const HookResult result = HookProcess::run(row.args, env, input);

    EXPECT_TRUE(result.exited);
    // Zero is required for unknown agents and broken JSON too, so a call the tool cannot use never
    // looks like a failed hook to the agent.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    // All the input must be taken, even the part over the cap. A tool that stopped reading early
    // would leave the agent blocked on a full pipe.
    if (row.input) {
        EXPECT_EQ(result.inputWritten, row.input->size()) << "the writer was left blocked";
    } else {
        EXPECT_LT(result.elapsed.count(), 1000) << "waited on an input it must not read";
    }
    // Holding none or one signal, the list lets a single comparison cover both the silent rows and
    // the others.
    std::vector<AgentSignal> expected;
    if (row.expected) expected.push_back(*row.expected);
    const auto seen = observer.collect(expected.size());
    EXPECT_EQ(seen, expected);
    // The tool names the process that started it, and the folder it runs in.
    for (const auto& signal : seen) {
        // A missing field becomes an empty string, which fails the comparison; calling at() alone
        // would throw and end the test before the other fields are checked.
        EXPECT_EQ(signal.fields.count("pid") ? signal.fields.at("pid") : "",
                  std::to_string(::getpid()));
        // A list separated by spaces, nearest first. The tool's parent is this test process, so
        // the first entry is the parent of the test. With a single entry find gives npos and
        // substr keeps the whole string.
        const std::string ancestors =
            signal.fields.count("ancestors") ? signal.fields.at("ancestors") : "";
        EXPECT_EQ(ancestors.substr(0, ancestors.find(' ')), std::to_string(::getppid()));
        // Process numbers have meaning only within one pid namespace; the text of this link
        // identifies it.
        EXPECT_EQ(signal.fields.count("pidns") ? signal.fields.at("pidns") : "",
                  std::filesystem::read_symlink("/proc/self/ns/pid").string());
        EXPECT_EQ(signal.fields.count("project") ? signal.fields.at("project") : "",
                  std::filesystem::current_path().filename().string());
        utsname names{};
        // An assertion that stops the test, since nodename means nothing if the call failed.
        ASSERT_EQ(::uname(&names), 0);
        EXPECT_EQ(signal.fields.count("host") ? signal.fields.at("host") : "", names.nodename)
            << "the machine, as a socket line names it";
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, HookToolTest, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bellwick::test
