// The command line's commands with a stand-in for the running app, and the real installers on
// a temp HOME for when none runs: what each asks of whom, what it prints, its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "agents/AgentTestHome.h"
#include "shell/cli/CommandTable.h"
#include "support/MemoryDefaults.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Records each request as a line of text, so a test can compare what was asked and in what order.
// isRunning() isn't recorded, which lets tests expect an empty list even when a command has looked
// whether the app is there.
class FakeRunningApp final : public RunningApp {
  public:
    bool isRunning() override { return running; }
    Outcome setAgentEnabled(std::string_view agent, bool on) override {
        calls.push_back("setAgentEnabled " + std::string(agent) + (on ? " on" : " off"));
        return answer;
    }
    std::optional<std::map<std::string, bool>> agentSwitches() override {
        calls.push_back("agentSwitches");
        return switches;
    }
    Outcome play(std::string_view soundKey) override {
        calls.push_back("play " + std::string(soundKey));
        return answer;
    }
    Outcome setMuted(bool muted) override {
        calls.push_back(muted ? "setMuted on" : "setMuted off");
        return answer;
    }

    bool running = true;
    // Given back by each request that changes or plays something. Left empty it means success; a
    // text is the reason for a refusal, and it stays until a test replaces it.
    Outcome answer;
    std::map<std::string, bool> switches{{"claude", true}};
    std::vector<std::string> calls;
};

struct Ran {
    int status;
    std::string out, err;
};

// Runs commands in-process against the fake app, in-memory settings and real installers on a
// temporary HOME. Tests pick the path with app.running: true sends work to the fake, false makes
// the command act on the files and settings itself. locations and files are declared before
// agents, which is built from them.
class CommandsTest : public ::testing::Test {
  protected:
    CommandsTest() {
        locations.homePath = home.path();
        locations.helper = fs::path(BELLWICK_HOOK_PATH);
    }

    // The output streams are new for each run, but the home, the settings and the app's recorded
    // calls carry over, so a second run sees what the first one left.
    Ran run(std::vector<std::string> arguments) {
        std::ostringstream out, err;
        CommandContext context{out,
                               err,
                               app,
                               [this]() -> AgentInstallers& { return agents; },
                               [this]() -> Defaults& { return settings; },
                               locations,
                               home.path() / "run/bellwick/agent.sock"};
        const int status = runCommand(arguments, context);
        return {status, out.str(), err.str()};
    }

    TempDir home;
    FakeFileLocations locations;
    PosixFiles files;
    AgentInstallers agents{agentTable(), AgentPorts{locations, files}};
    MemoryDefaults settings;
    FakeRunningApp app;
};

TEST_F(CommandsTest, BadUsageIsStatusTwoWithTheReasonAndTheUsageAndAsksNothing) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // The agent's name is case-sensitive, and an agent without an event is looked up as a trigger,
    // hence "no trigger named 'claude'". A battery trigger needs a number, and one in range: both
    // battery_ and battery_1000 are refused.
    const Case cases[] = {
        {{"agents", "toggle"}, "unexpected argument 'toggle'"},
        {{"agents", "on"}, "agents on takes the name of one agent"},
        {{"agents", "off", "claude", "codex"}, "agents off takes the name of one agent"},
        {{"agents", "on", "Claude"}, "no agent named 'Claude' (one of claude, codex, gemini"},
        {{"play"}, "play takes a trigger, or an agent and its event"},
        {{"play", "claude"}, "no trigger named 'claude'"},
        {{"play", "claude", "finished"}, "no event 'finished' of Claude Code (needs_you or done)"},
        {{"play", "nobody", "done"}, "no agent named 'nobody'"},
        {{"play", "battery_"}, "no trigger named 'battery_'"},
        {{"play", "battery_1000"}, "no trigger named 'battery_1000'"},
        {{"play", "a", "b", "c"}, "too many arguments"},
        {{"mute", "now"}, "unexpected argument 'now'"},
        {{"unmute", "all"}, "unexpected argument 'all'"},
        {{"remote"}, "unknown command 'remote'"},
        {{"remote", "frobnicate"}, "unknown command 'remote frobnicate'"},
        {{"remote", "container", "x"}, "unexpected argument 'x'"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        const Ran ran = run(c.arguments);
        EXPECT_EQ(ran.status, 2);
        // Compared as a prefix, because the full reason may go on, as the list of agent names
        // does.
        EXPECT_EQ(ran.err.rfind(std::string("bellwick: ") + c.reason, 0), 0u) << ran.err;
        // The usage shown is that of the first word, so "remote container x" gets the usage of
        // remote.
        EXPECT_NE(ran.err.find("Usage:\n  bellwick " + c.arguments[0]), std::string::npos)
            << ran.err;
        EXPECT_EQ(ran.out, "");
        // The arguments have to be checked before anything is asked of the app. The fake is
        // running here, so a command that got further would leave a call.
        EXPECT_TRUE(app.calls.empty());
    }
}

// Help that was asked for goes to standard output with status 0, while usage after a mistake goes
// to the error stream with status 2.
TEST_F(CommandsTest, HelpOfACommandIsItsUsage) {
    const Ran ran = run({"agents", "--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "Usage:\n  bellwick agents\n  bellwick agents on|off NAME\n");
    EXPECT_TRUE(app.calls.empty());
}

TEST_F(CommandsTest, WithTheAppRunningEachCommandGoesThroughIt) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> calls;
        const char* out;
    };
    // An agent and its event are joined into one sound key, so "claude needs_you" is asked for as
    // claude_needs_you; a trigger such as usb_plug passes unchanged. The printed line uses the
    // agent's display name, not the name typed. A play that succeeds prints nothing.
    const Case cases[] = {
        {{"agents", "on", "codex"}, {"setAgentEnabled codex on"}, "Codex: on\n"},
        {{"agents", "off", "claude"}, {"setAgentEnabled claude off"}, "Claude Code: off\n"},
        {{"play", "claude", "needs_you"}, {"play claude_needs_you"}, ""},
        {{"play", "opencode", "done"}, {"play opencode_done"}, ""},
        {{"play", "usb_plug"}, {"play usb_plug"}, ""},
        {{"play", "battery_20"}, {"play battery_20"}, ""},
        {{"mute"}, {"setMuted on"}, "All sounds muted.\n"},
        {{"unmute"}, {"setMuted off"}, "Sounds unmuted.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        // One fake serves all cases, so the calls of the case before must go first.
        app.calls.clear();
        const Ran ran = run(c.arguments);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.err, "");
    }
    EXPECT_TRUE(settings.values.empty()) << "the stored settings are the app's to write";
    EXPECT_FALSE(fs::exists(home / ".codex/hooks.json")) << "the files are the app's to write";
}

// A refused play prints the app's reason as it is. A refused switch puts the agent's settings in
// front of it, and must not print the "on" line as though it had worked.
TEST_F(CommandsTest, WhatTheAppRefusesIsStatusOneWithItsReason) {
    app.answer = "all sounds are muted (bellwick unmute lets them play)";
    Ran ran = run({"play", "claude", "done"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "bellwick: all sounds are muted (bellwick unmute lets them play)\n");
    app.answer = "~/.claude/settings.json isn't valid JSON";
    ran = run({"agents", "on", "claude"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "bellwick: Couldn't update Claude settings: ~/.claude/settings.json isn't valid "
              "JSON\n");
    EXPECT_EQ(ran.out, "");
}

TEST_F(CommandsTest, WithoutTheAppTheSwitchesAndTheMuteActOnTheFilesAndSettings) {
    // From here the fake must stay out of it: the installers write under the temporary HOME and
    // the switches land in the in-memory settings.
    app.running = false;
    Ran ran = run({"agents", "on", "codex"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Only the start is compared, as more text may follow the state.
    EXPECT_TRUE(ran.out.starts_with("Codex: on")) << ran.out;
    EXPECT_EQ(settings.get<bool>("codexAgentEnabled"), true);
    EXPECT_NE(readText(home / ".codex/hooks.json").find("bellwick-hook"), std::string::npos);
    EXPECT_TRUE(fs::exists(home / ".bellwick/bin/bellwick-hook")) << "the tool is put in place";

    ran = run({"agents", "off", "codex"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Switching off stores false; it doesn't remove the key.
    EXPECT_EQ(settings.get<bool>("codexAgentEnabled"), false);
    // Looks only for the hook's name, so whatever else the file holds afterwards isn't checked.
    EXPECT_EQ(readText(home / ".codex/hooks.json").find("bellwick-hook"), std::string::npos);

    ran = run({"mute"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(settings.get<bool>("globalMute"), true);
    ran = run({"unmute"});
    EXPECT_EQ(settings.get<bool>("globalMute"), false);

    // Playing has no fallback: only the app can make a sound, so without it the command fails with
    // status 1 and a hint to start it.
    ran = run({"play", "usb_plug"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "bellwick: Bellwick is not running; start it to play sounds\n");
    EXPECT_TRUE(app.calls.empty());
}

TEST_F(CommandsTest, AnAgentFileThatCannotBeReadIsLeftAloneAndTheSwitchStaysOff) {
    app.running = false;
    const fs::path file = home / ".claude/settings.json";
    // Each case puts something unusable where the settings file belongs. The reason is a part of
    // the message that tells the two failures apart.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    };
    const Case cases[] = {
        {"not JSON",
         [&] {
             fs::create_directories(file.parent_path());
             std::ofstream(file) << "{ \"model\": \"opus\", oops";
         },
         "isn't valid JSON"},
        {"a folder", [&] { fs::create_directories(file); }, "settings.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a regular file at the path where the second needs a folder, and
        // create_directories would fail on it.
        fs::remove_all(home / ".claude");
        c.arrange();
        // Only a regular file has content to compare; for the folder the text stays empty and the
        // comparison below is skipped.
        const std::string before = fs::is_regular_file(file) ? readText(file) : "";
        const Ran ran = run({"agents", "on", "claude"});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err.rfind("bellwick: Couldn't update Claude settings: ", 0), 0u) << ran.err;
        EXPECT_NE(ran.err.find(c.reason), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(readText(file), before) << "untouched";
        }
        // No backup either: the refusal comes before anything is written next to the file.
        EXPECT_FALSE(fs::exists(home / ".claude/settings.json.bellwick.bak"));
        // The key must be absent, not merely false, so the failed command stored nothing.
        EXPECT_FALSE(settings.contains("claudeAgentEnabled"));
    }
}

TEST_F(CommandsTest, TheListShowsEachAgentsSwitchFileAndHooks) {
    // Claude Code's hooks in place, Codex's file unreadable; the app says which are on.
    app.running = false;
    // Installed with the app away, because the fake would only record the request and write no
    // hooks. This run also stores Claude's switch, which the last part of the test reads back.
    ASSERT_EQ(run({"agents", "on", "claude"}).status, 0);
    fs::create_directories(home / ".codex");
    std::ofstream(home / ".codex/hooks.json") << "not json";
    app.running = true;
    // Codex is left out of the app's answer and must be listed as off. Gemini is on here though no
    // hooks were installed, which shows that the switch and hooks columns come from different
    // sources.
    app.switches = {{"claude", true}, {"gemini", true}};
    const Ran ran = run({"agents"});
    EXPECT_EQ(ran.status, 0);
    std::istringstream lines(ran.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // One heading line plus one row for each agent in the table.
    ASSERT_EQ(got.size(), agentTable().size() + 1);
    EXPECT_EQ(got[0].rfind("NAME      AGENT               SWITCH  HOOKS       FILE", 0), 0u)
        << got[0];
    EXPECT_EQ(got[1], "claude    Claude Code         on      in place    ~/.claude/settings.json");
    EXPECT_EQ(got[2], "codex     Codex               off     unreadable  ~/.codex/hooks.json");
    EXPECT_EQ(got[3], "gemini    Gemini CLI          on      none        ~/.gemini/settings.json");
    // The unreadable file is explained on the error stream, yet the list is complete and the
    // status stays 0.
    EXPECT_EQ(ran.err.rfind("bellwick: ~/.codex/hooks.json: ", 0), 0u) << ran.err;
    EXPECT_EQ(app.calls, std::vector<std::string>{"agentSwitches"});

    // Without the app, the stored switches.
    app.running = false;
    app.calls.clear();
    const Ran stored = run({"agents"});
    EXPECT_NE(stored.out.find("claude    Claude Code         on "), std::string::npos);
    // Gemini turns to off because only the fake app had it on; nothing was ever stored for it.
    EXPECT_NE(stored.out.find("gemini    Gemini CLI          off "), std::string::npos);
    EXPECT_TRUE(app.calls.empty());
}

TEST_F(CommandsTest, TheContainerCommandPrintsTheMountAndTheVariableAndMakesTheFolder) {
    // Only the parent is made here. The bellwick folder inside it is left for the command to
    // create.
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms(0700));
    const Ran ran = run({"remote", "container"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    const std::string folder = (home / "run/bellwick").string();
    // The folder on the host is bound to /run/bellwick, so the agent.sock placed in it appears in
    // the container at the path the variable names.
    EXPECT_NE(
        ran.out.find("--mount type=bind,source=" + folder +
                     ",target=/run/bellwick -e BELLWICK_AGENT_SOCKET=/run/bellwick/agent.sock"),
        std::string::npos)
        << ran.out;
    // The same mount and variable again as JSON, in the form a devcontainer.json takes.
    EXPECT_NE(ran.out.find("\"mounts\": [\"type=bind,source=" + folder +
                           ",target=/run/bellwick\"],\n  \"containerEnv\": "
                           "{\"BELLWICK_AGENT_SOCKET\": \"/run/bellwick/agent.sock\"}"),
              std::string::npos)
        << ran.out;
    EXPECT_TRUE(fs::is_directory(folder)) << "made before any container could make it as root's";
    // Masked to the permission bits, the mode must be exactly 0700: the owner alone may enter.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0700));
    // The fake still says it is running, so this notice doesn't rest on isRunning(). It goes to
    // the error stream, and the status is 0 all the same.
    EXPECT_NE(ran.err.find("Bellwick is not running"), std::string::npos);
}

}  // namespace
}  // namespace bellwick::test
