/*
 * Runs the app as a process in a test session and follows it from start to exit. A test that needs
 * a starting state writes the defaults and files into the session's home before start(), acts
 * through the tray menu or the windows, and then looks at what the app stored. The home outlasts
 * the process, so a test can start the app again on what the last run left. Effects arrive in
 * their own time, so the checks on a running app mostly poll in the Qt loop.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppSession.h"
#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* announcementTitle = "New: Voice for Coding Agents";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LifecycleProcessTest : public AppSessionTest {
  protected:
    // A missing store, a missing key and a different value all mean "not yet", so the loop goes on
    // until the value matches or its time is up.
    bool defaultsHold(const char* key, const nlohmann::json& value) {
        return runQtLoopUntil([&] {
            auto d = session->defaults();
            return d && d->contains(key) && (*d)[key] == value;
        });
    }
    // Starts the app and switches USB off from the tray, leaving the save still pending.
    void startAndSwitchUsbOff() {
        // The click toggles, so USB must be known to be on beforehand. Writing it anew also keeps
        // the "off" stored by an earlier round from passing for this round's result.
        session->writeDefaults({{"agentAnnouncementShown", true}, {"usbEnabled", true}});
        session->start();
        ASSERT_TRUE(session->waitForTrayItem()) << session->output();
        auto usb = session->tray().entry("USB");
        ASSERT_TRUE(usb);
        session->tray().click(usb->id);
        // The menu showing the entry as off proves that the app has handled the click, so the
        // caller may end it now.
        ASSERT_TRUE(session->waitForEntry("USB", [](auto& e) { return e.toggleState == 0; }));
    }
};

TEST_F(LifecycleProcessTest, FirstRunRegistersTheLoginItemAndAnnouncesOnceOnly) {
    session->start();
    ASSERT_TRUE(session->waitForTrayItem()) << session->output();
    EXPECT_TRUE(fs::exists(session->home() / ".config/autostart/bellwick.desktop"));
    auto announcement = session->waitForWindow(announcementTitle);
    ASSERT_TRUE(announcement) << session->output();
    session->x11().requestClose(announcement->id);  // as "Maybe Later"
    EXPECT_TRUE(defaultsHold("agentAnnouncementShown", true));
    EXPECT_FALSE(fs::exists(session->home() / ".claude")) << "the Claude agent is off by default";
    EXPECT_FALSE(fs::exists(session->home() / ".bellwick"));
    EXPECT_EQ(session->terminate(), 0);

    // The same session and home as before, so this start finds the announcement already marked as
    // shown.
    session->start();
    ASSERT_TRUE(session->waitForTrayItem()) << session->output();
    // Reopening shows the settings window; by then a queued announcement would be up.
    EXPECT_EQ(session->launchAgain(), 0) << session->secondOutput();
    EXPECT_TRUE(session->waitForWindow("Bellwick Settings")) << session->output();
    // A window with this title may exist without being on screen; what counts is that none is
    // viewable.
    for (auto& w : session->x11().named(announcementTitle))
        EXPECT_FALSE(w.viewable) << "the second start shows no announcement";
    EXPECT_EQ(session->terminate(), 0);
}

TEST_F(LifecycleProcessTest, TerminatingRightAfterAChangeStillStoresIt) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // An ASSERT inside the helper leaves just the helper. This wrapper ends the test too, so
        // no signal goes to an app that isn't ready.
        ASSERT_NO_FATAL_FAILURE(startAndSwitchUsbOff());
        EXPECT_EQ(session->terminate(signal), 0)
            << "the signal ends it through the orderly shutdown";
        auto d = session->defaults();
        ASSERT_TRUE(d);
        // The fallback is true, so a store without the key fails as well.
        EXPECT_EQ(d->value("usbEnabled", true), false);
    }
}

TEST_F(LifecycleProcessTest, ALostDisplayStillStoresThePendingChange) {
    ASSERT_NO_FATAL_FAILURE(startAndSwitchUsbOff());
    session->desktop.killDisplay();
    // Any exit status will do here, since the test is about the stored change and not about how
    // the app ends without its display.
    ASSERT_TRUE(session->waitForExit(std::chrono::seconds(15))) << session->output();
    auto d = session->defaults();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value("usbEnabled", true), false) << session->output();
}

TEST(LifecyclePanelTest, APanelThatComesUpAfterBellwickStillGetsTheItem) {
    ensureQtApplication();
    AppSession session(/*panelFirst=*/false);
    if (auto p = session.problem(); !p.empty()) {
        // With this variable set, a session that can't be built is a failure; otherwise the test
        // is skipped.
        if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << p;
        GTEST_SKIP() << p;
    }
    session.writeDefaults({{"agentAnnouncementShown", true}});
    session.start();
    // Up and running without a panel: it holds its name on the bus.
    ASSERT_TRUE(runQtLoopUntil([&] {
        return session.desktop.bus()
            .interface()
            ->isServiceRegistered("com.bellwick.Bellwick")
            .value();
    }));
    // Gives the app half a second with no panel after it has taken its name, so the panel really
    // comes late.
    runQtLoopFor(std::chrono::milliseconds(500));
    session.startPanel();
    ASSERT_TRUE(session.waitForTrayItem())
        << "a StatusNotifierItem, not an XEmbed icon nobody shows";
    auto entries = session.tray().entries();
    ASSERT_TRUE(entries);
    // The whole menu has to be there, so adding or removing an entry means changing this number.
    EXPECT_EQ(entries->size(), 13u);
}

TEST_F(LifecycleProcessTest, MalformedClaudeSettingsGiveTheSyncAlertThenTheMenuWorks) {
    session->writeDefaults({{"agentAnnouncementShown", true}, {"claudeAgentEnabled", true}});
    const fs::path claude = session->home() / ".claude/settings.json";
    fs::create_directories(claude.parent_path());
    // The JSON breaks off after the key, so it can't be parsed.
    std::ofstream(claude) << "{ \"hooks\": ";
    session->start();
    auto alert = session->waitForWindow("Couldn't sync Claude hooks");
    ASSERT_TRUE(alert) << session->output();
    // The alert is closed before the wait for the tray item, so this also shows that the launch
    // carries on after it.
    session->x11().requestClose(alert->id);
    ASSERT_TRUE(session->waitForTrayItem()) << session->output();
    auto battery = session->tray().entry("Battery");
    ASSERT_TRUE(battery);
    session->tray().click(battery->id);
    EXPECT_TRUE(session->waitForEntry("Battery", [](auto& e) { return e.toggleState == 0; }));
    EXPECT_EQ(readFile(claude), "{ \"hooks\": ") << "a file that does not parse is left alone";
    EXPECT_EQ(session->terminate(), 0);
}

TEST_F(LifecycleProcessTest, CodexHooksInItsFileTurnTheCodexAgentOnAtLaunch) {
    session->writeDefaults({{"agentAnnouncementShown", true}});
    const fs::path hooks = session->home() / ".codex/hooks.json";
    fs::create_directories(hooks.parent_path());
    // The hook names a tool under another home, and the defaults written above say nothing of
    // Codex, so this file alone is what can turn the agent on.
    std::ofstream(hooks) << R"({"hooks": {"Stop": [{"hooks": [{"type": "command",
        "command": "\"/old/home/.bellwick/bin/bellwick-hook\" codex done"}]}]}})";
    session->start();
    ASSERT_TRUE(session->waitForTrayItem()) << session->output();
    EXPECT_TRUE(runQtLoopUntil([&] {
        return fs::exists(session->home() / ".bellwick/bin/bellwick-hook");
    })) << "the sync reinstalled the hooks with the current tool";
    EXPECT_EQ(session->terminate(), 0);
    auto d = session->defaults();
    ASSERT_TRUE(d);
    // With false as the fallback, the key must really have been stored by the time the app ended.
    EXPECT_EQ(d->value("codexAgentEnabled", false), true);
}

}  // namespace
}  // namespace bellwick::test
