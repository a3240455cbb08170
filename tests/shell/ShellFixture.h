#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "settings/SettingsStore.h"
#include "shell/AppDelegate.h"
#include "shell/ShellContext.h"
#include "support/CapturingLog.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// A QApplication on the offscreen platform, once per process.
void ensureWidgetApplication();

// Alerts answered by the test: each takes the next scripted button, else the Escape one.
class RecordingAlerts final : public AlertPresenter {
  public:
    std::size_t run(const Alert& alert) override {
        shown.push_back(alert);
        if (answers.empty()) return alert.buttons.size() - 1;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (auto& a : shown) out.push_back(a.id);
        return out;
    }

    std::vector<Alert> shown;
    std::deque<std::size_t> answers;
};

// The shell on fakes: virtual time, defaults in memory, scripted hook installers and monitors
// that write what happens to them into one journal.
class ShellFixture : public ::testing::Test {
  protected:
    ShellFixture();
    ~ShellFixture() override;

    SettingsStore& store();
    AppDelegate& delegate();  // built on first use
    // Drops the delegate and the store, keeping the defaults: the next run of the app.
    void restart();

    std::vector<std::string> journal;
    MemoryDefaults defaults;
    VirtualQueue queue;
    FakeLoginItem loginItem;
    CapturingLog log;
    RecordingAlerts alerts;
    std::optional<std::string> claudeInstallError;
    std::optional<std::string> claudeUninstallError;
    std::optional<std::string> codexSyncError;
    int quitRequests = 0;

    std::unique_ptr<QtAppPresence> presence;
    std::unique_ptr<AppNotifications> notifications;
    std::unique_ptr<ShellContext> context;

  private:
    MonitorSlot journalSlot(const std::string& name);

    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace bellwick::test
