/*
 * Builds the shell on fakes, with one journal that shows the order in which things happen. The
 * context handed to Application consists largely of callbacks into the fixture, so the store, the
 * quiet schedule and the UI services are created when first asked for. controller() goes through
 * application() and launches it if there is no tray controller yet. Because these objects refer to
 * one another, the destructor and restart() take them down from the application to the store.
 */
#include "ShellFixture.h"

#include <QApplication>
#include <cstdlib>

namespace bellwick::test {
namespace {

// Writes each step into the journal and answers with the fixture's scripted outcome; the sync
// of an agent that adopts its file is one step of its own.
class ScriptedInstaller final : public AgentInstaller {
  public:
    // Holds references to the fixture's journal and maps, so a test can change failures or
    // installed after the installer has been built and the next call sees it.
    ScriptedInstaller(const AgentRow& row, AgentPorts ports, std::vector<std::string>& journal,
                      std::map<std::string, HookError>& failures,
                      std::map<std::string, bool>& installed)
        : AgentInstaller(row, std::move(ports)),
          journal_(journal),
          failures_(failures),
          installed_(installed) {}

    HookResult install() override { return step("install"); }
    HookResult uninstall() override { return step("uninstall"); }
    // An agent without an entry counts as installed; only an entry set to false reports otherwise.
    // The lookup uses find because operator[] would insert false for an unknown agent and turn
    // that default round.
    HookPresence presence() const override {
        auto it = installed_.find(std::string(row().name));
        return {it == installed_.end() || it->second, std::nullopt};
    }
    std::string hooksSnippet() const override { return {}; }
    HookResult syncWithSettings(SettingsStore& store) override {
        if (row().sync != AgentSync::adoptFile) return AgentInstaller::syncWithSettings(store);
        return step("sync");
    }

  private:
    // The entry is journaled before the outcome is looked up, so a failing step leaves its trace
    // too. With failures["claude install"] set, install() of claude adds "claude install" and
    // returns that error, each time until the test removes it. An empty result means success.
    HookResult step(const char* what) {
        const std::string entry = std::string(row().name) + " " + what;
        journal_.push_back(entry);
        if (auto it = failures_.find(entry); it != failures_.end()) return it->second;
        return std::nullopt;
    }

    std::vector<std::string>& journal_;
    std::map<std::string, HookError>& failures_;
    std::map<std::string, bool>& installed_;
};

}  // namespace

ShellFixture::ShellFixture() {
    ensureWidgetApplication();
    // presence and notifications are made before the context, which binds references to the
    // objects they point to.
    presence = std::make_unique<QtAppPresence>();
    notifications = std::make_unique<AppNotifications>();
    agents_ = std::make_unique<AgentInstallers>(agentTable(), [this](const AgentRow& row) {
        return std::make_unique<ScriptedInstaller>(row, AgentPorts{locations_, files_}, journal,
                                                   failures, installed);
    });
    // The values are matched to ShellContext's members by position, so their order here has to
    // follow the declaration.
    context = std::unique_ptr<ShellContext>(new ShellContext{
        [this]() -> SettingsStore& { return store(); },
        queue,
        *presence,
        alerts,
        *notifications,
        log,
        [this]() -> AgentInstallers& { return *agents_; },
        [this] {
            AppMonitors m;
            // journalSlot writes its "build" line at once. With no store yet, the journal reads
            // "build battery", "store", "build cpu", and so on; with one already there, the
            // "store" line is missing.
            m.batteryMonitor = journalSlot("battery");
            store();  // the battery monitor's first use creates the store
            m.cpuMonitor = journalSlot("cpu");
            m.wifiMonitor = journalSlot("wifi");
            m.usbMonitor = journalSlot("usb");
            m.agentMonitor = journalSlot("agents");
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

// quiet_ refers to the policy and the store, and ui_ to the store, so the store goes last.
ShellFixture::~ShellFixture() {
    application_.reset();
    ui_.reset();
    quiet_.reset();
    quietPolicy_.reset();
    store_.reset();
}

// The start and stop callbacks run after this call has returned, so they capture name by copy.
MonitorSlot ShellFixture::journalSlot(const std::string& name) {
    journal.push_back("build " + name);
    return {nullptr, [this, name] { journal.push_back("start " + name); },
            [this, name] { journal.push_back("stop " + name); }};
}

SettingsStore& ShellFixture::store() {
    if (!store_) {
        journal.push_back("store");
        store_ = std::make_unique<SettingsStore>(
            SettingsPorts{defaults, queue, loginItem, *presence, files_, Resources{}});
    }
    return *store_;
}

// The policy is built first because the schedule takes a reference to it. Asking for either also
// creates the store.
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

// The announcement flag is set before launch so that it is in the defaults when the app starts.
// Work that launch puts on the virtual queue runs in runPending, before the controller is
// returned.
TrayController& ShellFixture::controller() {
    if (!application().trayController()) {
        defaults.values["agentAnnouncementShown"] = true;
        application().launch();
        queue.runPending();
    }
    return *application().trayController();
}

// Defaults, failures and installed carry over to the next run. The journal is cleared last, so
// entries written while the old application is torn down do not show up in the new one.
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
