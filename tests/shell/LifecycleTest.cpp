/*
 * Takes the application through construction, launch, shutdown and restart, and checks what each
 * phase leaves in the fixture's recorders. The journal keeps calls in order, so a test clears it
 * right before the phase it examines. Work the application defers stays in the fixture's queue
 * until the test runs or advances it, which separates what happens during launch from what
 * follows. The application is built by the first application() call, so stored values and prepared
 * failures that construction or launch should see are set before it. The stored defaults outlast
 * restart(), which is how a second start is told from a first.
 */
#include <QApplication>

#include "ShellFixture.h"

namespace bellwick::test {
namespace {

using Journal = std::vector<std::string>;

class LifecycleTest : public ShellFixture {};

TEST_F(LifecycleTest, ConstructionBuildsTheMonitorsInOrderAndTheFirstOneCreatesTheStore) {
    // This first call is what constructs the application. "store" comes right after "build
    // battery" in the journal, so the store is made while the first monitor is being built.
    application();
    EXPECT_EQ(journal, (Journal{"build battery", "store", "build cpu", "build wifi", "build usb",
                                "build agents"}));
    EXPECT_EQ(loginItem.registerCalls, 1) << "first run registers the login item";
    EXPECT_EQ(application().trayController(), nullptr) << "created at launch, not before";
}

TEST_F(LifecycleTest, FirstLaunchStartsMonitorsSyncsCodexOnlyAndAnnouncesOnce) {
    application();
    // Drops the build entries, so the comparison below covers launch() alone.
    journal.clear();
    application().launch();
    EXPECT_EQ(journal, (Journal{"start battery", "start cpu", "start wifi", "start usb",
                                "start agents", "codex sync"}))
        << "claudeAgentEnabled is off by default: no Claude install";
    ASSERT_NE(application().trayController(), nullptr);
    EXPECT_EQ(presence->presence(), TaskbarPresence::hidden);
    EXPECT_TRUE(alerts.shown.empty()) << "the announcement waits until launch has returned";

    // The announcement was queued by launch(); it is shown only when the queue runs here.
    queue.runPending();
    // An ASSERT, because shown[0] is read next and must exist.
    ASSERT_EQ(alerts.ids(), (std::vector<std::string>{"alert.agentAnnouncement"}));
    const Alert& a = alerts.shown[0];
    EXPECT_EQ(a.message, "New: Voice for Coding Agents \xF0\x9F\x8E\x89");
    // Every agent the Agents tab offers, by the name it shows there.
    EXPECT_EQ(a.informativeText,
              "Bellwick can now speak when your AI coding agent needs your input or finishes a "
              "task \xE2\x80\x94 funny character voices for every session of Claude Code, Codex, "
              "Gemini CLI, Qwen Code, GitHub Copilot CLI, OpenCode, Factory Droid, Kilo CLI, pi "
              "and Cline CLI.\n\nTurn it on in Settings \xE2\x86\x92 Agents.");
    EXPECT_EQ(a.buttons, (std::vector<std::string>{"Open Settings", "Maybe Later"}));
    EXPECT_EQ(defaults.get<bool>("agentAnnouncementShown"), true);

    // The flag checked just above is in the defaults, which the restart keeps, so this start
    // counts as a later one.
    restart();
    application().launch();
    queue.runPending();
    EXPECT_TRUE(alerts.shown.empty()) << "the next start shows no announcement";
    EXPECT_EQ(loginItem.registerCalls, 1) << "the login item is registered on the first run only";
}

TEST_F(LifecycleTest, AnnouncementAnswers) {
    struct Case {
        // Index into the alert's buttons: 0 is "Open Settings", 1 is "Maybe Later".
        std::size_t answer;
        bool opensSettings;
    };
    for (auto c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.answer);
        // Removes the agentAnnouncementShown flag that the previous case stored; with it still
        // there the second case would get no announcement to answer.
        defaults.values.clear();
        restart();
        // The reply has to be in place before the queue runs, since the alert is shown from there.
        alerts.answers = {c.answer};
        application().launch();
        queue.runPending();
        EXPECT_EQ(defaults.get<bool>("agentAnnouncementShown"), true);
        QWidget* window = application().trayController()->settingsWindow();
        // With "Maybe Later" the window may not exist at all, so the pointer is tested before
        // isVisible().
        EXPECT_EQ(window != nullptr && window->isVisible(), c.opensSettings);
    }
}

TEST_F(LifecycleTest, ShowInDockSetsTheTaskbarPresenceAtLaunch) {
    for (bool inTaskbar : {true, false}) {
        restart();
        // Set before the application is built, and the presence is read without running the queue:
        // launch() itself has to apply it.
        defaults.values["showInDock"] = inTaskbar;
        application().launch();
        EXPECT_EQ(presence->presence(),
                  inTaskbar ? TaskbarPresence::shown : TaskbarPresence::hidden);
    }
}

TEST_F(LifecycleTest, FailedHookSyncsAreShownAndLaunchGoesOn) {
    // Keeps the announcement away, so that the alerts counted below are the two sync failures and
    // nothing else.
    defaults.values["agentAnnouncementShown"] = true;
    defaults.values["claudeAgentEnabled"] = true;
    const HookError claudeFailure = InvalidAgentFile{"~/.claude/settings.json"};
    const HookError codexFailure = PlatformError{std::make_error_code(std::errc::io_error), "/h"};
    // The key is the same text the journal records for the call that is to fail.
    failures.insert({"claude install", claudeFailure});
    failures.insert({"codex sync", codexFailure});
    // Builds the application before the journal is cleared, so that only launch entries are
    // compared.
    application();
    journal.clear();
    application().launch();
    EXPECT_EQ(journal, (Journal{"start battery", "start cpu", "start wifi", "start usb",
                                "start agents", "claude install", "codex sync"}));
    // Both alerts are there before the queue has run, and the second one shows that the failed
    // Claude install did not keep the Codex sync from being tried.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].message, "Couldn't sync Claude hooks");
    EXPECT_EQ(alerts.shown[0].informativeText, claudeFailure.description());
    EXPECT_EQ(alerts.shown[1].message, "Couldn't sync Codex hooks");
    EXPECT_EQ(alerts.shown[1].informativeText, codexFailure.description());
    queue.runPending();
    EXPECT_EQ(alerts.shown.size(), 2u) << "each at most once per launch";

    // The menu works normally afterwards.
    auto* controller = application().trayController();
    // Battery starts enabled, so one trigger turns it off; the stored setting and the check mark
    // have to agree afterwards.
    controller->batteryMenuItem()->trigger();
    EXPECT_FALSE(store().batteryEnabled.get());
    EXPECT_FALSE(controller->batteryMenuItem()->isChecked());
}

TEST_F(LifecycleTest, QuittingHalfASecondAfterAChangeStoresItAndStopsMonitorsInOrder) {
    application().launch();
    queue.runPending();
    store().cpuEnabled = false;
    // Half a second is shorter than the save delay, so the change exists only in memory at this
    // point.
    queue.advanceSeconds(0.5);
    // The stored value is optional: this holds both when the key is absent and when it is still
    // true. Without this check the test could pass on a save that the timer had already made.
    ASSERT_NE(defaults.get<bool>("cpuEnabled"), false) << "the scheduled save is not due yet";
    journal.clear();
    application().shutDown();
    EXPECT_EQ(defaults.get<bool>("cpuEnabled"), false);
    EXPECT_FALSE(store().hasPendingSave());
    EXPECT_EQ(journal,
              (Journal{"stop battery", "stop cpu", "stop wifi", "stop usb", "stop agents"}));
    // Counts the writes so far, so that a second save of identical values would show up too.
    const int writes = defaults.updates;
    application().shutDown();
    EXPECT_EQ(defaults.updates, writes) << "the shutdown runs once";
    auto lines = log.snapshot();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    EXPECT_EQ(lines[0].rfind("Bellwick: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Bellwick: ", 0), 0u);
}

TEST_F(LifecycleTest, TheQuitLineSaysWhetherTheSettingsWereSaved) {
    struct Quit {
        std::error_code error;
        const char* line;
    };
    // Each row pairs the error that writing the defaults gives with the last log line expected.
    // The empty code in the first row means the write succeeds.
    const Quit quits[] = {
        {{}, "Bellwick: settings saved, monitors stopped; quitting"},
        {std::make_error_code(std::errc::permission_denied),
         "Bellwick: settings not saved (permission denied), monitors stopped; quitting"},
        {std::make_error_code(std::errc::no_space_on_device),
         "Bellwick: settings not saved (the disk is full), monitors stopped; quitting"},
    };
    for (const auto& quit : quits) {
        SCOPED_TRACE(quit.line);
        defaults.writeError = quit.error;
        application().launch();
        queue.runPending();
        // Leaves out the lines from launch, so that the last line must come from the shutdown.
        log.lines.clear();
        application().shutDown();
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), quit.line);
        // A shutdown runs once per application, so the next row needs a new one.
        restart();
    }
}

TEST_F(LifecycleTest, ReopenOpensTheSettingsWindowOnlyWhenNoneIsVisible) {
    // An announcement would otherwise be shown from the queue and get in the way of the window
    // checks.
    defaults.values["agentAnnouncementShown"] = true;
    application().launch();
    queue.runPending();
    auto* controller = application().trayController();
    // The argument says whether a window is already visible. The call returns true in both cases;
    // only with false does it queue the settings window.
    EXPECT_TRUE(application().reopen(true));
    queue.runPending();
    EXPECT_EQ(controller->settingsWindow(), nullptr);
    EXPECT_TRUE(application().reopen(false));
    EXPECT_EQ(controller->settingsWindow(), nullptr) << "shown from the queue, not at once";
    queue.runPending();
    ASSERT_NE(controller->settingsWindow(), nullptr);
    EXPECT_TRUE(controller->settingsWindow()->isVisible());
}

}  // namespace
}  // namespace bellwick::test
