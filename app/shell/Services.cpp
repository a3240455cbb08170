/*
 * Builds the application's long-lived objects and connects them to one another. Each accessor
 * looks in Parts, creates its object if the pointer is still null, and gets what that object needs
 * through the other accessors: asking for the sound player also brings up the store, the library,
 * the audio engine and the quiet rules. The constructor makes only the plain members of Parts and
 * hands ShellContext callbacks to the accessors. buildMonitors() has no null check and replaces
 * its parts when run, so it is for one call per instance. A file-wide pointer leads the core's
 * shared() accessors to the living instance.
 */
#include "shell/Services.h"

#include <sys/utsname.h>

#include <QGuiApplication>
#include <cassert>
#include <cstdlib>

#include "agents/AgentBuses.h"
#include "agents/AgentInstallers.h"
#include "agents/AgentMonitor.h"
#include "agents/remote/HeardAgentBus.h"
#include "agents/remote/RemoteHeard.h"
#include "monitors/BatteryMonitor.h"
#include "monitors/CPUMonitor.h"
#include "monitors/USBMonitor.h"
#include "monitors/WiFiMonitor.h"
#include "platform/linux/LinuxMonitorAdapters.h"
#include "platform/linux/agentsocket/UnixAgentSocket.h"
#include "platform/linux/audio/AudioEngine.h"
#include "platform/linux/donotdisturb/DesktopDoNotDisturb.h"
#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/files/SystemLog.h"
#include "platform/linux/files/XdgFileLocations.h"
#include "platform/linux/focus/LinuxTerminalFocus.h"
#include "platform/linux/session/DBusAgentBus.h"
#include "platform/linux/session/FreedesktopNotifier.h"
#include "platform/linux/session/QtMainQueue.h"
#include "platform/linux/session/XdgAutostartLoginItem.h"
#include "platform/linux/time/LinuxWallClock.h"
#include "qt/ShortTime.h"
#include "qt/UiServices.h"
#include "settings/SettingsStore.h"
#include "shell/SessionBus.h"
#include "shell/X11AgentWindows.h"
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundLibrary.h"
#include "sounds/SoundPlayer.h"
#include "sounds/SoundsAhead.h"
#include "sounds/quiet/QuietPolicy.h"
#include "sounds/quiet/QuietSchedule.h"
#include "ui/sheets/CommentLossAlert.h"

namespace bellwick {
namespace {

// Set by the constructor and cleared by the destructor, without a lock; current() may be used only
// in between.
Services* currentServices = nullptr;

// The Wi-Fi latency probe's fixed target.
constexpr const char* probeHost = "1.1.1.1";
constexpr int probePort = 53;

// An unset variable and an empty one both give an empty string. A caller that needs the difference
// has to use getenv itself, as buildMonitors() does for DISPLAY.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Stands in for the sound player until it is wired: requests are dropped.
class NoSoundRequests final : public SoundRequests {
  public:
    using SoundRequests::playShuffle;
    using SoundRequests::playSingle;
    void playSingle(std::string_view, std::string_view,
                    const std::optional<std::string>&) override {}
    void playShuffle(std::string_view, std::string_view, const std::vector<std::string>&) override {
    }
};

}  // namespace

// Members in the order of their creation; each is built on first use.
struct Services::Parts {
    // The members held by value, down to the locations, exist as soon as Parts does. Those below
    // are built from them and must stay declared after them, since members are destroyed from last
    // to first.
    QtMainQueue mainQueue;
    SystemClock clock;
    PosixFiles files;
    SystemLog log;
    QtAppPresence presence;
    MessageBoxAlerts alerts;
    AppNotifications notifications;
    XdgFileLocations locations;
    // Moved into the defaults when store() builds them, so it serves once.
    std::future<DefaultsFileContents> defaultsAhead;
    std::unique_ptr<JsonFileDefaults> defaults;
    std::unique_ptr<XdgAutostartLoginItem> loginItem;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SoundLibrary> library;
    std::unique_ptr<AudioEngine> audio;
    // Null until quietPolicy() creates it, together with doNotDisturb and focus.
    std::unique_ptr<LinuxWallClock> wallClock;
    std::unique_ptr<DesktopDoNotDisturb> doNotDisturb;
    std::unique_ptr<LinuxTerminalFocus> focus;
    std::unique_ptr<QuietPolicy> quietPolicy;
    std::unique_ptr<QuietSchedule> quietSchedule;
    std::unique_ptr<SoundPlayer> soundPlayer;
    // Created along with the player in soundPlayer(). No accessor returns it; it is held here just
    // to stay alive.
    std::unique_ptr<SoundsAhead> soundsAhead;
    std::unique_ptr<PreviewPlayer> preview;
    std::unique_ptr<AgentInstallers> agents;
    std::unique_ptr<LinuxMonitorAdapters> monitorAdapters;
    std::unique_ptr<DBusAgentBus> agentBus;
    // The rejoin step holds a reference to the agent bus, so this must go before the bus does.
    // Being declared after it gives that order.
    Subscription agentBusRejoin;
    std::unique_ptr<UnixAgentSocket> agentSocket;
    std::unique_ptr<RemoteHeard> remoteHeard;
    std::unique_ptr<HeardAgentBus> heardSocket;
    std::unique_ptr<AgentBuses> agentWaysIn;
    std::unique_ptr<X11AgentWindows> agentWindows;
    std::unique_ptr<FreedesktopNotifier> notifier;
    // Declared after the notifier for the same reason: its step refers to it.
    Subscription notifierRejoin;
    std::unique_ptr<UiServices> ui;
};

// A default-constructed future has no shared state, which here means that nothing was read ahead.
Services::Services(std::function<void()> quit, SessionBus* sessionBus)
    : Services(std::move(quit), sessionBus, std::future<DefaultsFileContents>()) {}

Services::Services(std::function<void()> quit, SessionBus* sessionBus,
                   std::future<DefaultsFileContents> defaultsAhead)
    : sessionBus_(sessionBus), parts_(std::make_unique<Parts>()) {
    // With two instances at once, the shared accessors would reach only the newer one, and
    // destroying either would clear the pointer for both.
    assert(!currentServices);
    currentServices = this;
    Parts& p = *parts_;
    p.defaultsAhead = std::move(defaultsAhead);
    // Filled by position, so the list must follow the order of ShellContext's fields. The
    // references point into Parts, which already exists; the services are callbacks, so nothing is
    // built yet. The empty entry is waitForTrayHost, which leaves the wait to a TrayHostWatch.
    context_ = std::unique_ptr<ShellContext>(new ShellContext{
        [this]() -> SettingsStore& { return store(); },
        p.mainQueue,
        p.presence,
        p.alerts,
        p.notifications,
        p.log,
        [this]() -> AgentInstallers& { return agents(); },
        [this] { return buildMonitors(); },
        std::move(quit),
        [this]() -> UiServices& { return ui(); },
        {},
        [this] { return &quietSchedule(); },
        sessionBus,
    });
}

Services::~Services() {
    // The store saves when asked, not when destroyed; what is left goes in reverse order.
    parts_.reset();
    currentServices = nullptr;
}

Services& Services::current() {
    assert(currentServices);
    return *currentServices;
}

ShellContext& Services::context() { return *context_; }

// Uses only parts that exist from the start and does not call store(), so store() can call it
// while setting itself up.
AgentInstallers& Services::agents() {
    Parts& p = *parts_;
    if (!p.agents)
        p.agents = std::make_unique<AgentInstallers>(
            agentTable(), AgentPorts{p.locations, p.files, &p.log, XdgFileLocations::variable,
                                     CommentLossAlert::question(p.alerts)});
    return *p.agents;
}

// The first call builds the chain under the settings: the defaults, then the login item, then the
// store on top of both.
SettingsStore& Services::store() {
    Parts& p = *parts_;
    if (!p.store) {
        p.defaults =
            std::make_unique<JsonFileDefaults>(p.files, JsonFileDefaults::defaultFile(p.locations),
                                               &p.log, std::move(p.defaultsAhead));
        const auto executable = XdgFileLocations::runningExecutable();
        p.loginItem =
            std::make_unique<XdgAutostartLoginItem>(p.files, p.locations.configHome(), executable);
        // Before the store reads the login item's state, which a stale entry would turn off.
        if (p.loginItem->repointEntryFromBuildTree())
            p.log.write("Bellwick: the login item started a build tree's copy; it now starts " +
                        executable.string());
        p.store = std::make_unique<SettingsStore>(
            SettingsPorts{*p.defaults, p.mainQueue, *p.loginItem, p.presence, p.files,
                          Resources{p.locations.resourceDirectory()}, &p.log});
        // p.store is already set here, so a nested call to store() while the participants are
        // gathered would return this object instead of building a second one.
        SettingsStore& store = *p.store;
        // The library is looked up only when a reset runs, so creating the store does not create
        // the library. The hook removals are gathered now, which builds the installers with the
        // store.
        store.setResetParticipants(ResetParticipants{
            [] { SoundLibrary::shared().resetLibrary(); },
            agents().hookRemovals(),
        });
    }
    return *p.store;
}

void Services::savePendingSettings() {
    Parts& p = *parts_;
    // Looks at p.store directly, because store() would build the whole chain only to find nothing
    // to save.
    if (p.store && p.store->hasPendingSave()) p.store->saveNow();
}

SoundLibrary& Services::library() {
    Parts& p = *parts_;
    if (!p.library) {
        // The library works on the store's own defaults and resources, so the store has to come
        // first.
        SettingsStore& settings = store();
        p.library = std::make_unique<SoundLibrary>(SoundLibraryPorts{settings,
                                                                     settings.defaults(),
                                                                     p.locations,
                                                                     p.files,
                                                                     p.mainQueue,
                                                                     settings.resources(),
                                                                     p.log,
                                                                     {}});
    }
    return *p.library;
}

SoundPlayer& Services::soundPlayer() {
    Parts& p = *parts_;
    if (!p.soundPlayer) {
        SettingsStore& settings = store();
        SoundLibrary& sounds = library();
        // audio() and quietPolicy() build their objects here if they are still missing. Neither
        // may ask for the player in turn: p.soundPlayer is null until this statement ends, so the
        // calls would go round without end.
        p.soundPlayer = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{settings, sounds, audio(), p.clock, p.log, {}, &quietPolicy()});
        p.soundsAhead = std::make_unique<SoundsAhead>(settings, *p.soundPlayer, p.mainQueue);
    }
    return *p.soundPlayer;
}

QuietPolicy& Services::quietPolicy() {
    Parts& p = *parts_;
    if (!p.quietPolicy) {
        SettingsStore& settings = store();
        p.wallClock = std::make_unique<LinuxWallClock>(p.mainQueue);
        p.doNotDisturb = std::make_unique<DesktopDoNotDisturb>(
            p.log, QDBusConnection::sessionBus(), environmentValue("XDG_CURRENT_DESKTOP"));
        std::map<std::string, std::string> session;
        // Each of the four names gets an entry, set or not. With only DISPLAY set, to ":0", the
        // map holds ":0" for it and three empty strings.
        for (const char* name : {"SWAYSOCK", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY"})
            session[name] = environmentValue(name);
        p.focus = std::make_unique<LinuxTerminalFocus>(LinuxTerminalFocus::frontWindowOf(session));
        p.quietPolicy = std::make_unique<QuietPolicy>(QuietPorts{
            settings, p.wallClock.get(), p.doNotDisturb.get(), p.focus.get(), shortTimeText});
    }
    return *p.quietPolicy;
}

QuietSchedule& Services::quietSchedule() {
    Parts& p = *parts_;
    if (!p.quietSchedule) {
        // Has to come before the next statement: quietPolicy() is what creates the wall clock
        // dereferenced there and the Do Not Disturb reader passed with it.
        QuietPolicy& policy = quietPolicy();
        p.quietSchedule =
            std::make_unique<QuietSchedule>(store(), *p.wallClock, policy, p.doNotDisturb.get());
    }
    return *p.quietSchedule;
}

Audio& Services::audio() {
    Parts& p = *parts_;
    // The sound player and the preview player share this one engine.
    if (!p.audio) p.audio = std::make_unique<AudioEngine>(p.mainQueue);
    return *p.audio;
}

// One record for two users: buildMonitors() hands it to the listener on the agent socket, and the
// settings window reads its events through ui().
RemoteHeard& Services::remoteHeard() {
    Parts& p = *parts_;
    if (!p.remoteHeard)
        p.remoteHeard =
            std::make_unique<RemoteHeard>(p.files, RemoteHeard::file(p.locations), p.mainQueue,
                                          [] { return std::chrono::system_clock::now(); });
    return *p.remoteHeard;
}

UiServices& Services::ui() {
    Parts& p = *parts_;
    if (!p.ui) {
        SettingsStore& settings = store();
        p.preview = std::make_unique<PreviewPlayer>(audio());
        // Filled by position, in the order of UiServices' fields. The two callbacks about remote
        // hosts are assigned afterwards.
        p.ui = std::unique_ptr<UiServices>(new UiServices{settings,
                                                          settings.defaults(),
                                                          library(),
                                                          *p.preview,
                                                          agents(),
                                                          p.alerts,
                                                          {},
                                                          {},
                                                          {},
                                                          soundPlayer(),
                                                          p.mainQueue});
        // Worked out afresh at each call, from the events and the time of that moment.
        p.ui->remoteHosts = [this] {
            Parts& parts = *parts_;
            // Milliseconds since the system clock's epoch: 2.5 seconds after it gives 2500.
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            return currentRemoteHosts(parts.files, parts.locations, remoteHeard().events(), now);
        };
        p.ui->onRemoteHostSpoke = [this](std::function<void()> observer) {
            return remoteHeard().onChange(std::move(observer));
        };
    }
    return *p.ui;
}

// The caller gets the monitors, while the adapters, buses and notifier passed to them stay owned
// by Parts. The monitors must therefore not be running once this object is destroyed.
AppMonitors Services::buildMonitors() {
    Parts& p = *parts_;
    AppMonitors monitors;
    // The battery monitor comes first: its use of the store and the player creates them.
    SettingsStore& settings = store();
    SoundRequests& player = soundPlayer();
    p.monitorAdapters =
        std::make_unique<LinuxMonitorAdapters>(p.mainQueue, p.clock, p.log, probeHost, probePort);
    LinuxMonitorAdapters& a = *p.monitorAdapters;
    monitors.batteryMonitor =
        monitorSlot(std::make_shared<BatteryMonitor>(settings, player, *a.power));
    monitors.cpuMonitor =
        monitorSlot(std::make_shared<CPUMonitor>(settings, player, *a.cpu, p.mainQueue, p.clock));
    monitors.wifiMonitor = monitorSlot(
        std::make_shared<WiFiMonitor>(settings, player, *a.network, *a.probe, p.mainQueue));
    monitors.usbMonitor =
        monitorSlot(std::make_shared<USBMonitor>(settings, player, *a.usb, p.clock));
    // The same events from this desktop's bus, and from the socket that other machines and
    // containers reach.
    p.agentBus = std::make_unique<DBusAgentBus>();
    // Without a SessionBus there is no lost handler and no rejoin step, so a closed agents'
    // connection is not made again from here.
    if (SessionBus* bus = sessionBus_) {
        DBusAgentBus& agentBus = *p.agentBus;
        agentBus.setLostHandler([bus] { bus->lost("the agents' connection was closed"); });
        // The way back after a loss: the handler above tells the SessionBus, which reconnects and
        // then runs this step. Answering "later" ends that attempt, so steps added after this one
        // wait for the next.
        p.agentBusRejoin = bus->addRejoin("listening for agents again", [&agentBus](auto&) {
            if (agentBus.reconnect()) return BusReconnect::Attempt{};
            return BusReconnect::Attempt{BusReconnect::Outcome::later,
                                         "the agents' connection could not be made"};
        });
    }
    if (const auto path = UnixAgentSocket::defaultPath()) {
        p.agentSocket = std::make_unique<UnixAgentSocket>(*path, p.mainQueue, p.clock, &p.log);
        // Its events say which machine they came from: `bellwick remote list` tells when each
        // last spoke.
        p.heardSocket = std::make_unique<HeardAgentBus>(*p.agentSocket, p.mainQueue, remoteHeard());
    } else {
        p.log.write("Bellwick: no agent socket: XDG_RUNTIME_DIR is not set");
    }
    // Both ways in reach the monitor as one bus. Without a socket path the second entry is null.
    // The list's type is spelled out because make_unique cannot deduce it from braces.
    p.agentWaysIn = std::make_unique<AgentBuses>(
        std::initializer_list<AgentBus*>{p.agentBus.get(), p.heardSocket.get()});
    // Kept in a local variable until the notifier and machine name are set, since the slot stores
    // the monitor as a shared_ptr<void> and hides its type.
    auto agentMonitor =
        std::make_shared<AgentMonitor>(settings, player, *p.agentWaysIn, p.mainQueue, p.clock);
    // Wayland tells no application where another's windows are: there, notices offer no "Show".
    const char* display = std::getenv("DISPLAY");
    // Both tests count: in a Wayland session DISPLAY may be set for X programs while Qt itself
    // runs on Wayland. If either fails, the notifier gets a null pointer for the windows.
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && display)
        p.agentWindows = std::make_unique<X11AgentWindows>(display);
    p.notifier = std::make_unique<FreedesktopNotifier>(
        sessionBus_ ? sessionBus_->connection() : QDBusConnection::sessionBus(), p.log,
        p.agentWindows.get());
    if (SessionBus* bus = sessionBus_) {
        FreedesktopNotifier& notifier = *p.notifier;
        // The connection arrives as an argument because each attempt makes a new one; the one
        // given to the notifier at construction is dropped by then.
        p.notifierRejoin = bus->addRejoin("showing notices again", [&notifier](auto& connection) {
            notifier.reconnect(connection);
            return BusReconnect::Attempt{};
        });
    }
    agentMonitor->setNotifier(p.notifier.get());
    // The nodename, as the hook tool names the machine.
    utsname names{};
    // If uname fails, the machine name is empty.
    agentMonitor->setThisMachine(::uname(&names) == 0 ? names.nodename : "");
    monitors.agentMonitor = monitorSlot(std::move(agentMonitor));
    return monitors;
}

// The core's `shared` accessors, all reaching the running application's wiring.

SettingsStore& SettingsStore::shared() { return Services::current().store(); }

// Needs a living Services, as current() asserts. The first call may build the library and the
// store under it.
SoundLibrary& SoundLibrary::shared() { return Services::current().library(); }

SoundPlayer& SoundPlayer::shared() { return Services::current().soundPlayer(); }

}  // namespace bellwick
