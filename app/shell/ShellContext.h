#pragma once

#include <functional>
#include <memory>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "qt/Alerts.h"
#include "settings/SettingsStore.h"
#include "shell/AppNotifications.h"
#include "shell/QtAppPresence.h"
#include "shell/TrayHostWatch.h"

namespace bellwick {

class AgentInstallers;
class QuietSchedule;
class SessionBus;
struct UiServices;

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
    MonitorSlot agentMonitor;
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
    std::function<AgentInstallers&()> agents;  // every agent's installer, built on first use
    std::function<AppMonitors()> buildMonitors;
    std::function<void()> quit;       // asks the application to terminate
    std::function<UiServices&()> ui;  // the settings window's services, built on first use
    // Calls back once with the tray host found, or none when the wait is over; empty: a
    // TrayHostWatch on the session bus and Qt's X display.
    std::function<void(TrayHostWatch::Ready)> waitForTrayHost = {};
    // Why and until when Bellwick is quiet, for the tray; built on first use. Empty: the tray
    // has no timed mute to offer.
    std::function<QuietSchedule*()> quiet = {};
    // The app's own connection to the session bus, which comes back after the bus restarts;
    // none: Qt's default connection, and nothing comes back.
    SessionBus* sessionBus = nullptr;
};

}  // namespace bellwick
