/*
 * Runs the real app in a private desktop and checks how it edits the hook files of coding agents
 * in a temporary home. The first test goes from the settings tab to the written file, on to the
 * sound the hook makes, and back to the untouched file. The second changes a hook file from
 * outside while the app runs and waits for the app to take it over. As the app is another process,
 * its effects are awaited by polling files, settings and recorded sound while the Qt loop runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "AccessibilityBus.h"
#include "AppSession.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The real bellwick, driven through the accessibility bus as a user with a screen reader would:
// the Agents tab's switch writes the hooks, the real hook tool then sounds at a null sink, and
// switching off takes away exactly what was added.
TEST(AgentsTabProcessTest, SwitchingClaudeCodeOnInTheTabMakesItsHookSoundAndOffUndoesIt) {
    ensureWidgetApplication();  // a QApplication: the other tests in this program need one
    const bool required = std::getenv("BELLWICK_TEST_SESSION_BUS") != nullptr;
    // Without a sound server the test is skipped, unless BELLWICK_TEST_PULSE_SERVER shows that one
    // was meant to be there.
    if (!std::getenv("PULSE_SERVER")) {
        if (std::getenv("BELLWICK_TEST_PULSE_SERVER")) FAIL() << "PULSE_SERVER is not set";
        GTEST_SKIP() << "needs PULSE_SERVER";
    }
    AppSession session;
    if (auto p = session.problem(); !p.empty()) {
        if (required) FAIL() << p;
        GTEST_SKIP() << p;
    }
    AccessibilityBus a11y(session.desktop);
    if (!a11y.problem().empty()) {
        if (required) FAIL() << a11y.problem();
        GTEST_SKIP() << a11y.problem();
    }
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    MonitorRecorder recorder{sink.monitor()};
    ASSERT_TRUE(recorder.start());

    // The user's own settings, in the formatting Bellwick writes.
    const fs::path settings = session.home() / ".claude/settings.json";
    // Made with dump(2) and a closing newline so that the comparison at the end can be exact.
    // nlohmann::json sorts object keys, which puts "env" ahead of "model" here, and a rewrite
    // through the same library gives the same order.
    const std::string before =
        nlohmann::json{{"model", "opus"}, {"env", {{"A", "1"}}}}.dump(2) + "\n";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << before;
    // The other alerts are switched off so that a sound after the mark is not one of theirs, and
    // with no cooldown the hook's sound is not held back.
    session.writeDefaults({{"agentAnnouncementShown", true},
                           {"cooldownSeconds", 0.0},
                           {"globalVolume", 1.0},
                           {"batteryEnabled", false},
                           {"cpuEnabled", false},
                           {"wifiEnabled", false},
                           {"usbEnabled", false}});
    // Replaces the whole map, so everything the app needs is listed here, before start().
    // PULSE_SINK sends its sound to the sink being recorded.
    session.extraEnvironment = {{AccessibilityBus::enableVariable, "1"},
                                {"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                {"PULSE_SINK", sink.name()}};
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();
    ASSERT_EQ(session.launchAgain(), 0) << session.secondOutput();  // opens the window
    ASSERT_TRUE(session.waitForWindow("Bellwick Settings")) << session.output();

    auto tab = a11y.find("Agents (NEW)", AccessibilityBus::pageTab);
    ASSERT_TRUE(tab) << "the Agents tab on the accessibility bus";
    ASSERT_TRUE(a11y.doAction(*tab));
    auto toggle = a11y.find("Enable voice for Claude Code", AccessibilityBus::checkBox);
    ASSERT_TRUE(toggle);
    ASSERT_TRUE(a11y.doAction(*toggle));
    // The action returns before the other process need have written anything, so the file is read
    // again until the hook's name turns up.
    ASSERT_TRUE(runQtLoopUntil([&] {
        return readFile(settings).find("bellwick-hook") != std::string::npos;
    })) << session.output();
    auto written = nlohmann::json::parse(readFile(settings));
    // The user's own key has to survive beside the added hooks.
    EXPECT_EQ(written["model"], "opus");
    EXPECT_TRUE(written["hooks"].contains("Stop"));
    EXPECT_TRUE(written["hooks"].contains("Notification"));
    session.screenshot("agents-tab-claude-on");

    const fs::path tool = session.home() / ".bellwick/bin/bellwick-hook";
    ASSERT_TRUE(fs::exists(tool));
    const auto mark = recorder.mark();
    // Runs the copy in the session's home, with just the variables listed here, so nothing from
    // the test's own environment helps it find the app.
    ChildProcess hook({tool.string(), "claude", "done"},
                      {{"HOME", session.home().string()},
                       {"DBUS_SESSION_BUS_ADDRESS", session.desktop.busAddress()},
                       {"PATH", "/usr/bin:/bin"}},
                      session.desktop.dir() / "hook.log");
    EXPECT_EQ(hook.waitForExit(10s), 0);
    EXPECT_TRUE(runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, 10s))
        << "Claude's done sound at the sink\n"
        << session.output();

    // The same check box again: this second action switches the agent off.
    ASSERT_TRUE(a11y.doAction(*toggle));
    EXPECT_TRUE(runQtLoopUntil(
        [&] { return readFile(settings).find("bellwick-hook") == std::string::npos; }));
    EXPECT_EQ(readFile(settings), before) << "byte for byte, in Bellwick's own formatting";
    EXPECT_EQ(session.terminate(), 0);
    // Read after the app has ended, so that what it saves on the way out is included.
    auto d = session.defaults();
    ASSERT_TRUE(d);
    // Here and below the fallback is the opposite of the expected value, so a key that was not
    // saved fails the check instead of passing by default.
    EXPECT_EQ(d->value("claudeAgentEnabled", true), false);
    EXPECT_EQ(d->value("agentsTabSeen", false), true);
}

// Codex copies the user's Claude Code hooks into its own file while Bellwick runs: the running
// app adopts them at once (the Codex agent goes on, the entries become Codex's own).
TEST(CodexHooksProcessTest, HooksImportedWhileRunningAreAdoptedAtOnce) {
    ensureWidgetApplication();
    AppSession session;
    if (auto p = session.problem(); !p.empty()) {
        if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << p;
        GTEST_SKIP() << p;
    }
    session.writeDefaults({{"agentAnnouncementShown", true}});
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();
    const fs::path hooks = session.home() / ".codex/hooks.json";
    fs::create_directories(hooks.parent_path());
    // Once the C++ and JSON escapes are undone, the command is a quoted path followed by `claude
    // done`. It sits in Codex's file but still names the other agent, which is what the app has to
    // correct.
    const std::string imported =
        "{\"hooks\": {\"Stop\": [{\"hooks\": [{\"type\": \"command\", "
        "\"command\": \"\\\"/home/u/.bellwick/bin/bellwick-hook\\\" "
        "claude done\"}]}]}}";
    // Written beside the target and renamed into place, so the watching app cannot read a
    // half-written file.
    std::ofstream(hooks.string() + ".new") << imported;
    fs::rename(hooks.string() + ".new", hooks);
    EXPECT_TRUE(runQtLoopUntil(
        [&] { return readFile(hooks).find("codex done") != std::string::npos; }, 10s))
        << readFile(hooks) << session.output();
    // The setting is awaited separately from the file, as the two need not be saved together. A
    // missing file or key counts as not yet.
    EXPECT_TRUE(runQtLoopUntil([&] {
        auto d = session.defaults();
        return d && d->value("codexAgentEnabled", false);
    }));
    // The entry must have been changed, not joined by a second one.
    EXPECT_EQ(readFile(hooks).find("claude done"), std::string::npos);
    EXPECT_EQ(session.terminate(), 0);
}

}  // namespace
}  // namespace bellwick::test
