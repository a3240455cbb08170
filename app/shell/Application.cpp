/*
 * Takes the application from its first services to its orderly end. The constructor only builds
 * the monitors and the update controller; launch makes the tray controller, starts the monitors,
 * syncs the agents and queues the announcement. Shutdown drops the file watches, saves the
 * settings and stops the monitors. Alerts, log, notifications and settings are all reached through
 * the shared context, which must outlive this object.
 */
#include "shell/Application.h"

#include "agents/AgentInstallers.h"
#include "agents/SupportedAgents.h"
#include "platform/FailureReason.h"
#include "qt/Version.h"

namespace bellwick {
namespace {

// A slot may have no start function, as when the context supplies no monitors; it is then skipped.
void startSlot(MonitorSlot& slot) {
    if (slot.start) slot.start();
}

void stopSlot(MonitorSlot& slot) {
    if (slot.stop) slot.stop();
}

}  // namespace

Application::Application(ShellContext& context)
    : context_(context),
      monitors_(context.buildMonitors ? context.buildMonitors() : AppMonitors{}),
      updaterController_(std::make_unique<UpdateController>(context.alerts)) {}

// The announcement queued by launch may still be waiting; it checks this flag before it touches
// the object.
Application::~Application() { *alive_ = false; }

Alert Application::agentAnnouncement() {
    Alert alert;
    alert.id = "alert.agentAnnouncement";
    // Without a colour emoji font the alert leaves the party popper out.
    alert.message = "New: Voice for Coding Agents \U0001F389";
    alert.informativeText =
        "Bellwick can now speak when your AI coding agent needs your input or finishes a task "
        "\u2014 funny character voices for every session of " +
        supportedAgentsInWords() + ".\n\nTurn it on in Settings \u2192 Agents.";
    // The order matters: runAgentAnnouncement takes choice 0 as the wish to open the settings.
    alert.buttons = {"Open Settings", "Maybe Later"};
    alert.warning = false;
    return alert;
}

void Application::launch() {
    SettingsStore& store = context_.store();
    context_.log.write("Bellwick: started, version " + std::string(version()));

    context_.presence.setTaskbarPresence(store.showInDock.get() ? TaskbarPresence::shown
                                                                : TaskbarPresence::hidden);
    trayController_ = std::make_unique<TrayController>(*updaterController_, context_);

    startSlot(monitors_.batteryMonitor);
    startSlot(monitors_.cpuMonitor);
    startSlot(monitors_.wifiMonitor);
    startSlot(monitors_.usbMonitor);
    startSlot(monitors_.agentMonitor);

    if (context_.agents) syncAgents();

    std::weak_ptr<bool> alive = alive_;
    // Queued rather than run here, so launch returns before the alert is put up.
    context_.mainQueue.post([this, alive] {
        if (auto a = alive.lock(); a && *a) runAgentAnnouncement();
    });
}

void Application::syncAgents() {
    AgentInstallers& agents = context_.agents();
    SettingsStore& store = context_.store();
    for (const AgentRow& row : agents.rows()) {
        AgentInstaller& installer = agents[row];
        // Every launch failure is logged, but one that the user declined raises no alert. A
        // failure does not end the loop, so the remaining agents are still synced.
        if (auto error = installer.syncWithSettings(store)) {
            const std::string description = error->description();
            context_.log.write("Bellwick: " + std::string(row.displayName) +
                               " hooks not synced, the switch stays on: " + description);
            if (!error->declinedByUser())
                showFailure("alert." + std::string(row.name) + "HookSync", row.syncFailure,
                            description);
        }
        if (row.sync != AgentSync::adoptFile) continue;
        // Later changes are background work: a failed sync is logged, not put in front of the
        // user every time an editor saves a half-typed file.
        agentFileWatches_.push_back(
            std::make_unique<AgentFileWatch>(installer.filePath(), [this, &installer, &row] {
                if (auto error = installer.syncWithSettings(context_.store()))
                    context_.log.write("Bellwick: " + std::string(row.syncFailure) + ": " +
                                       error->description());
            }));
    }
}

void Application::runAgentAnnouncement() {
    Defaults& defaults = context_.store().defaults();
    // A key that was never stored counts as not shown yet.
    if (defaults.get<bool>(announcementShownKey).value_or(false)) return;
    context_.presence.activate();
    const std::size_t choice = context_.alerts.run(agentAnnouncement());
    // Set whichever button was chosen, so "Maybe Later" also keeps the announcement from coming
    // back at the next launch.
    defaults.set(std::string(announcementShownKey), true);
    if (choice == 0) context_.notifications.post(AppNotifications::openSettings);
}

bool Application::reopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) context_.notifications.post(AppNotifications::openSettings);
    return true;
}

void Application::shutDown() {
    // BellwickApp calls this from aboutToQuit and again after the event loop has ended; the second
    // call stops here.
    if (terminated_) return;
    terminated_ = true;
    // The watches go first, so that no file event can start another sync during the shutdown.
    agentFileWatches_.clear();
    SettingsStore& store = context_.store();
    store.saveNow();
    stopSlot(monitors_.batteryMonitor);
    stopSlot(monitors_.cpuMonitor);
    stopSlot(monitors_.wifiMonitor);
    stopSlot(monitors_.usbMonitor);
    stopSlot(monitors_.agentMonitor);
    // Asked only after the monitors have stopped: a failed save is logged but does not hold up the
    // rest of the shutdown.
    if (auto error = store.saveError())
        context_.log.write("Bellwick: settings not saved (" + failureReason(error) +
                           "), monitors stopped; quitting");
    else
        context_.log.write("Bellwick: settings saved, monitors stopped; quitting");
}

void Application::showFailure(std::string id, std::string_view message,
                              const std::string& description) {
    Alert alert;
    alert.id = std::move(id);
    alert.message = std::string(message);
    alert.informativeText = description;
    context_.alerts.run(alert);
}

}  // namespace bellwick
