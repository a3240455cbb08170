#include "ShellFixture.h"

#include <QApplication>
#include <cstdlib>

namespace bellwick::test {

ShellFixture::ShellFixture() {
    ensureWidgetApplication();
    presence = std::make_unique<QtAppPresence>();
    notifications = std::make_unique<AppNotifications>();
    auto hook = [this](std::string name, std::optional<std::string>* error) -> HookAction {
        return [this, name, error] {
            journal.push_back(name);
            return *error;
        };
    };
    context = std::unique_ptr<ShellContext>(new ShellContext{
        [this]() -> SettingsStore& { return store(); },
        queue,
        *presence,
        alerts,
        *notifications,
        log,
        HookActions{hook("claude install", &claudeInstallError),
                    hook("claude uninstall", &claudeUninstallError),
                    hook("codex sync", &codexSyncError),
                    hook("codex uninstall", &codexUninstallError),
                    {}},
        [this] {
            AppMonitors m;
            m.batteryMonitor = journalSlot("battery");
            store();  // the battery monitor's first use creates the store
            m.cpuMonitor = journalSlot("cpu");
            m.wifiMonitor = journalSlot("wifi");
            m.usbMonitor = journalSlot("usb");
            m.claudeAgentMonitor = journalSlot("claudeAgent");
            return m;
        },
        [this] { ++quitRequests; },
        [this]() -> UiServices& {
            if (!ui_)
                ui_ = std::make_unique<UiTestServices>(store(), queue, alerts, uiRoot_.path());
            return ui_->services();
        },
        [this](TrayHostWatch::Ready ready) { trayHostReady = std::move(ready); },
        [this] { return &quiet(); },
    });
}

ShellFixture::~ShellFixture() {
    application_.reset();
    ui_.reset();
    quiet_.reset();
    quietPolicy_.reset();
    store_.reset();
}

MonitorSlot ShellFixture::journalSlot(const std::string& name) {
    journal.push_back("build " + name);
    return {nullptr, [this, name] { journal.push_back("start " + name); },
            [this, name] { journal.push_back("stop " + name); }};
}

SettingsStore& ShellFixture::store() {
    if (!store_) {
        journal.push_back("store");
        store_ = std::make_unique<SettingsStore>(
            SettingsPorts{defaults, queue, loginItem, *presence, Resources{}});
    }
    return *store_;
}

QuietSchedule& ShellFixture::quiet() {
    if (!quiet_) {
        quietPolicy_ = std::make_unique<QuietPolicy>(
            QuietPorts{store(), &wallClock, &doNotDisturb, nullptr, {}});
        quiet_ = std::make_unique<QuietSchedule>(store(), wallClock, *quietPolicy_, &doNotDisturb);
    }
    return *quiet_;
}

Application& ShellFixture::application() {
    if (!application_) application_ = std::make_unique<Application>(*context);
    return *application_;
}

TrayController& ShellFixture::controller() {
    if (!application().trayController()) {
        defaults.values["agentAnnouncementShown"] = true;
        application().launch();
        queue.runPending();
    }
    return *application().trayController();
}

void ShellFixture::restart() {
    application_.reset();
    ui_.reset();
    quiet_.reset();
    quietPolicy_.reset();
    store_.reset();
    journal.clear();
    alerts.shown.clear();
}

}  // namespace bellwick::test
