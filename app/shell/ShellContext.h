#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "qt/Alerts.h"
#include "settings/SettingsStore.h"
#include "shell/AppNotifications.h"
#include "shell/QtAppPresence.h"
#include "shell/TrayHostWatch.h"
#include "ui/UiServices.h"

namespace bellwick {

class QuietSchedule;

// A long-lived watcher that the application owns, starts once at launch and stops at shutdown.
struct MonitorSlot {
    std::shared_ptr<void> object;
    std::function<void()> start;
    std::function<void()> stop;
};

template <typename M>
MonitorSlot monitorSlot(std::shared_ptr<M> monitor) {
    M* m = monitor.get();
    return {std::move(monitor), [m] { m->start(); }, [m] { m->stop(); }};
}

// The application's monitors, built in this order.
struct AppMonitors {
    MonitorSlot batteryMonitor;
    MonitorSlot cpuMonitor;
    MonitorSlot wifiMonitor;
    MonitorSlot usbMonitor;
    MonitorSlot claudeAgentMonitor;
};

// A hook installer operation as the shell sees it: none on success, else the error's
// description for the alert.
using HookAction = std::function<std::optional<std::string>()>;

struct HookActions {
    HookAction installClaude;
    HookAction uninstallClaude;
    HookAction syncCodex;
    HookAction uninstallCodex;
    // The Codex hook file, watched while the app runs; none: not watched.
    std::function<std::filesystem::path()> codexHooksFile;
    // The launch sync of the agents that came later: each failure with the agent's name.
    struct AgentSyncFailure {
        std::string displayName;
        std::string description;
    };
    std::function<std::vector<AgentSyncFailure>()> syncAgents = {};
};

// Everything the application and the tray controller reach; the application's wiring fills
// it with the production services, tests with fakes.
struct ShellContext {
    std::function<SettingsStore&()> store;  // creates the store on first use
    MainQueue& mainQueue;
    QtAppPresence& presence;
    AlertPresenter& alerts;
    AppNotifications& notifications;
    Log& log;
    HookActions hooks;
    std::function<AppMonitors()> buildMonitors;
    std::function<void()> quit;       // asks the application to terminate
    std::function<UiServices&()> ui;  // the settings window's services, built on first use
    // Calls back once with the tray host found, or none when the wait is over; empty: a
    // TrayHostWatch on the session bus and Qt's X display.
    std::function<void(TrayHostWatch::Ready)> waitForTrayHost = {};
    // Why and until when Bellwick is quiet, for the tray; built on first use. Empty: the tray
    // has no timed mute to offer.
    std::function<QuietSchedule*()> quiet = {};
};

}  // namespace bellwick
