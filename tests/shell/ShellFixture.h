#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agents/AgentInstallers.h"
#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "shell/Application.h"
#include "shell/ShellContext.h"
#include "sounds/quiet/QuietPolicy.h"
#include "sounds/quiet/QuietSchedule.h"
#include "support/CapturingLog.h"
#include "support/FakeDesktop.h"
#include "support/FakeLoginItem.h"
#include "support/FakeWallClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempDir.h"
#include "support/TempLocations.h"
#include "support/VirtualQueue.h"
#include "support/ui/RecordingAlerts.h"
#include "support/ui/UiTestServices.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {

// The shell on fakes: virtual time, defaults in memory, scripted hook installers and monitors
// that write what happens to them into one journal ("claude install", "codex sync").
class ShellFixture : public ::testing::Test {
  protected:
    ShellFixture();
    ~ShellFixture() override;

    SettingsStore& store();
    QuietSchedule& quiet();      // on the fake wall clock and Do Not Disturb, built on first use
    Application& application();  // built on first use
    // The tray controller of the launched app, launched on first use with the agent
    // announcement taken as shown.
    TrayController& controller();
    // Drops the application and the store, keeping the defaults: the next run of the app.
    void restart();

    std::vector<std::string> journal;
    MemoryDefaults defaults;
    VirtualQueue queue;
    FakeWallClock wallClock{queue, 14, 5};
    FakeDoNotDisturb doNotDisturb;
    FakeLoginItem loginItem;
    CapturingLog log;
    RecordingAlerts alerts;
    // What a scripted installer step fails with, by its journal entry ("claude uninstall").
    std::map<std::string, HookError> failures;
    // Whether an agent's file holds Bellwick's entries, by agent word; missing: it does.
    std::map<std::string, bool> installed;
    int quitRequests = 0;
    // What the tray controller waits on for a tray host: the test ends the wait.
    TrayHostWatch::Ready trayHostReady;

    std::unique_ptr<QtAppPresence> presence;
    std::unique_ptr<AppNotifications> notifications;
    std::unique_ptr<ShellContext> context;

  private:
    MonitorSlot journalSlot(const std::string& name);

    TempDir uiRoot_;
    TempLocations locations_;
    PosixFiles files_;
    std::unique_ptr<AgentInstallers> agents_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<QuietPolicy> quietPolicy_;
    std::unique_ptr<QuietSchedule> quiet_;
    std::unique_ptr<UiTestServices> ui_;
    std::unique_ptr<Application> application_;
};

}  // namespace bellwick::test
