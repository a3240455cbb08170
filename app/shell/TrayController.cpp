/*
 * Builds the tray menu, puts up the tray item once the wait for a panel ends, and opens the
 * settings window. The menu exists from construction on, while the tray item may come later or be
 * replaced after the bus returns. Clicks change the settings store, the quiet schedule or the
 * agents, and refreshMenu then copies the real state back into the check marks, texts and tooltip.
 * Changes made elsewhere reach the same method through subscriptions. Work posted to the main
 * queue checks alive_ first, as it may run after the controller is gone.
 */
#include "shell/TrayController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QScreen>

#include "agents/EveryAgentSwitch.h"
#include "platform/FailureReason.h"
#include "qt/Symbols.h"
#include "shell/MenuCheckStyle.h"
#include "shell/SessionBus.h"
#include "shell/TrayHostWatch.h"
#include "shell/TrayIcon.h"
#include "shell/XEmbedTrayWatch.h"
#include "sounds/quiet/QuietSchedule.h"
#include "ui/SettingsView.h"

namespace bellwick {
namespace {

constexpr std::string_view mutedSymbol = "speaker.slash.fill";
constexpr std::string_view unmutedSymbol = "speaker.wave.2.fill";
// The title the timed mute's item goes back to when no mute is running.
const QString timedMuteTitle = QStringLiteral("Mute for 1 Hour");

// Tags 1 to 4 are the ones makeToggleItem stores in the items; any other tag gives null, which
// toggleMonitor ignores.
Setting<bool>* monitorSwitch(SettingsStore& store, int tag) {
    switch (tag) {
        case 1:
            return &store.batteryEnabled;
        case 2:
            return &store.cpuEnabled;
        case 3:
            return &store.wifiEnabled;
        case 4:
            return &store.usbEnabled;
        default:
            return nullptr;
    }
}

}  // namespace

// The order matters: the menu and its actions are made before the wait for a panel starts, because
// the end of that wait creates the tray item and refreshes actions that are used without a null
// check.
TrayController::TrayController(UpdateController& updater, ShellContext& context)
    : updater_(updater), context_(context), menuStyle_(std::make_unique<MenuCheckStyle>()) {
    initShellResources();
    menu_.setStyle(menuStyle_.get());

    muteMenuItem_ = new QAction(QStringLiteral("Mute All Sounds"), &menu_);
    muteMenuItem_->setCheckable(true);
    // Only a starting picture; refreshMenu below sets the one that fits the stored mute state.
    setMuteSymbol(mutedSymbol);
    connect(muteMenuItem_, &QAction::triggered, this, [this] { toggleMute(); });
    timedMuteMenuItem_ = new QAction(panelSymbolIcon("hourglass"), timedMuteTitle, &menu_);
    timedMuteMenuItem_->setCheckable(true);
    connect(timedMuteMenuItem_, &QAction::triggered, this, [this] { toggleTimedMute(); });
    batteryMenuItem_ = makeToggleItem(QStringLiteral("Battery"), "battery.100", 0);
    cpuMenuItem_ = makeToggleItem(QStringLiteral("CPU"), "cpu", 1);
    wifiMenuItem_ = makeToggleItem(QStringLiteral("WiFi"), "wifi", 2);
    usbMenuItem_ = makeToggleItem(QStringLiteral("USB"), "cable.connector", 3);
    agentsMenuItem_ = new QAction(panelSymbolIcon("sparkles"), QStringLiteral("Agents"), &menu_);
    agentsMenuItem_->setCheckable(true);
    connect(agentsMenuItem_, &QAction::triggered, this, [this] { toggleAgents(); });

    menu_.setObjectName(QStringLiteral("statusMenu"));
    menu_.addAction(QStringLiteral("Bellwick"))->setEnabled(false);
    menu_.addAction(muteMenuItem_);
    menu_.addAction(timedMuteMenuItem_);
    menu_.addSeparator();
    for (QAction* item :
         {batteryMenuItem_, cpuMenuItem_, wifiMenuItem_, usbMenuItem_, agentsMenuItem_})
        menu_.addAction(item);
    menu_.addSeparator();
    QAction* settingsItem = menu_.addAction(QStringLiteral("Settings..."));
    settingsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settingsItem->setShortcutVisibleInContextMenu(true);
    connect(settingsItem, &QAction::triggered, this, [this] { openSettings(); });
    QAction* updatesItem = menu_.addAction(QStringLiteral("Check for Updates\u2026"));
    connect(updatesItem, &QAction::triggered, this, [this] { updater_.checkForUpdates(); });
    QAction* quitItem = menu_.addAction(QStringLiteral("Quit Bellwick"));
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitItem->setShortcutVisibleInContextMenu(true);
    connect(quitItem, &QAction::triggered, this, [this] { quit(); });
    connect(&menu_, &QMenu::aboutToShow, this, [this] { refreshMenu(); });
    // Panels start the label of an item with a picture after it; the others keep the room.
    for (QAction* item : menu_.actions())
        if (!item->isSeparator() && item->icon().isNull()) item->setIcon(blankSymbolIcon());

    // The item goes up once a panel can host it (see TrayHostWatch).
    if (context_.waitForTrayHost) {
        // A wait supplied by the context takes the place of TrayHostWatch and of the rejoin after
        // a lost bus.
        context_.waitForTrayHost([this](TrayHost host) { trayHostWaitEnded(host, false); });
    } else if (SessionBus* bus = context_.sessionBus) {
        waitForTrayHost(bus->connection(), false);
        // On a bus that came back the old item is gone with the connection it was on.
        busRejoin_ = bus->addRejoin("waiting for the panel to put the tray item up again",
                                    [this](QDBusConnection& connection) {
                                        waitForTrayHost(connection, true);
                                        return BusReconnect::Attempt{};
                                    });
    } else {
        // Without a shared bus object the process's default session bus is watched, and nothing is
        // registered to repeat the wait if that connection is lost.
        waitForTrayHost(QDBusConnection::sessionBus(), false);
    }

    refreshMenu();
    openSettingsObservation_ =
        context_.notifications.observe(AppNotifications::openSettings, [this] { openSettings(); });
    // Panels that never announce the menu's opening still see current states.
    storeObservation_ = context_.store().subscribeToChanges([this] { refreshMenu(); });
    // The context's quiet function may be unset or may return null; without a schedule there is
    // simply nothing to observe.
    if (QuietSchedule* quiet = context_.quiet ? context_.quiet() : nullptr)
        quietObservation_ = quiet->observe([this] { refreshMenu(); });
    saveFailureObservation_ = context_.store().subscribeToSaveFailures(
        [this](const std::error_code& error) { saveFailureChanged(error); });
    // A save that failed before the subscription above is reported here, or it would stay unseen
    // until the next one.
    if (auto error = context_.store().saveError()) saveFailureChanged(error);
}

TrayController::~TrayController() {
    *alive_ = false;
    // Deleted by hand because it is a child of this object: left to the QObject destructor, it
    // would go only after menu_, which it shows, had been destroyed.
    delete trayItem_;
    trayItem_ = nullptr;
}

QAction* TrayController::makeToggleItem(const QString& title, std::string_view symbol,
                                        int position) {
    auto* item = new QAction(panelSymbolIcon(symbol), title, &menu_);
    item->setCheckable(true);
    // Positions count from 0 and tags from 1, so Battery at position 0 carries tag 1 and USB at
    // position 3 carries tag 4, as monitorSwitch expects.
    item->setData(position + 1);
    connect(item, &QAction::triggered, this, [this, item] { toggleMonitor(item->data().toInt()); });
    return item;
}

void TrayController::createTrayItem() {
    // Makes a repeated call harmless; waitForTrayHost clears the pointer first when a new item is
    // wanted.
    if (trayItem_) return;
    trayItem_ = new QSystemTrayIcon(this);
    QIcon icon = loadTrayIcon();
    // A missing tray picture falls back to a symbol, so the item still has something to show.
    if (icon.isNull()) icon = panelSymbolIcon("face.smiling");
    trayItem_->setIcon(icon);
    trayItem_->setToolTip(toolTip());
    // The tray item does not take ownership of the menu, so the menu survives when the item is
    // deleted and made again.
    trayItem_->setContextMenu(&menu_);
    // A panel opens a StatusNotifierItem's menu on any click; XEmbed trays only do it for the
    // context click.
    connect(trayItem_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
            });
    // Runs before show, so the menu and tooltip are current when the panel first sees the item.
    refreshMenu();
    trayItem_->show();
}

void TrayController::waitForTrayHost(QDBusConnection bus, bool again) {
    // The old item has to go first, or createTrayItem would find it and do nothing when the new
    // wait ends.
    if (again) {
        delete trayItem_;
        trayItem_ = nullptr;
    }
    // Ends a wait that may still be running, since its destructor cancels the deadline; two live
    // watches could both report. Deleting null on the first call does nothing.
    delete hostWatch_;
    hostWatch_ = new TrayHostWatch(
        context_.mainQueue, TrayHostWatch::watcherWait,
        [this, again](TrayHost host) { trayHostWaitEnded(host, again); }, std::move(bus),
        XEmbedTrayWatch::applicationDisplay(), this);
}

void TrayController::trayHostWaitEnded(TrayHost host, bool again) {
    // Created even without a host: an XEmbed tray that comes later still gets the icon.
    createTrayItem();
    // After a bus loss only the log is written. The note about a missing tray belongs to the first
    // wait.
    if (again) {
        context_.log.write(host == TrayHost::none
                               ? "Bellwick: tray item up again, with no panel to show it yet"
                               : "Bellwick: tray item up again");
        return;
    }
    if (host != TrayHost::none) return;
    context_.log.write(
        "Bellwick: no tray found (no StatusNotifierItem host, no XEmbed system tray); running "
        "without a tray icon, start bellwick again to open its settings");
    Defaults& defaults = context_.store().defaults();
    // The log line above is written at each start without a tray, but the window opens by itself
    // only once for these stored settings. A key that was never set counts as false.
    if (defaults.get<bool>(noTrayNoteShownKey).value_or(false)) return;
    defaults.set(std::string(noTrayNoteShownKey), true);
    showSettingsWindow();
    // The view is there because showSettingsWindow has just created it or did so earlier.
    settingsView_->showNote(
        QStringLiteral("Bellwick runs without a tray icon here: this desktop shows none. To open "
                       "these settings again, start Bellwick from the applications menu."));
}

std::string TrayController::saveFailureText(const std::error_code& error) {
    return "Bellwick couldn't save your settings: " + failureReason(error);
}

Alert TrayController::saveFailureAlert(const std::error_code& error) {
    Alert alert;
    alert.id = saveFailureAlertId;
    alert.message = saveFailureText(error);
    alert.informativeText =
        "Your changes stay in effect while Bellwick runs. It tries to save them again at your "
        "next change.";
    return alert;
}

// A failed save matters more than why Bellwick is quiet.
QString TrayController::toolTip() const {
    if (const auto error = context_.store().saveError())
        return QString::fromStdString(saveFailureText(error));
    // Reached only when no save error is pending: then comes the quiet reason, and the plain name
    // if there is none.
    QuietSchedule* quiet = context_.quiet ? context_.quiet() : nullptr;
    const auto reason = quiet ? quiet->quietReason() : std::nullopt;
    return reason ? QStringLiteral("Quiet: ") + QString::fromStdString(*reason)
                  : QStringLiteral("Bellwick");
}

void TrayController::saveFailureChanged(const std::error_code& error) {
    // Done before the early returns, so that the failure text also disappears once saving works
    // again. The text comes from the store's own saveError, not from the argument.
    if (trayItem_) trayItem_->setToolTip(toolTip());
    // A code without an error means that saving works again and arms the alert for the next
    // failure. Three failures in a row give one alert; a success and then another failure give a
    // second.
    if (!error) {
        saveFailureShown_ = false;
        return;
    }
    if (saveFailureShown_) return;
    saveFailureShown_ = true;
    // Not from inside the save, which may run at quit, when no alert can wait for the user.
    std::weak_ptr<bool> alive = alive_;
    // The weak pointer is checked before this object is touched, because the task may run after
    // the destructor; the error is copied into the task.
    context_.mainQueue.post([this, alive, error] {
        if (auto a = alive.lock(); a && *a) context_.alerts.run(saveFailureAlert(error));
    });
}

void TrayController::setMuteSymbol(std::string_view symbol) {
    // Refreshes come often and mostly leave the symbol as it is, so the icon is made and set only
    // on a real change.
    if (muteSymbol_ == symbol) return;
    muteSymbol_ = symbol;
    muteMenuItem_->setIcon(panelSymbolIcon(symbol));
}

// Copies the stored state into the menu. It may run at any time, also from the store's own change
// notice: setChecked does not emit triggered, so no toggle method is called in return.
void TrayController::refreshMenu() {
    SettingsStore& store = context_.store();
    const bool muted = store.globalMute.get();
    muteMenuItem_->setChecked(muted);
    setMuteSymbol(muted ? mutedSymbol : unmutedSymbol);
    batteryMenuItem_->setChecked(store.batteryEnabled.get());
    cpuMenuItem_->setChecked(store.cpuEnabled.get());
    wifiMenuItem_->setChecked(store.wifiEnabled.get());
    usbMenuItem_->setChecked(store.usbEnabled.get());
    // Unchecked when the context supplies no agents; the test comes first because calling an empty
    // function would throw.
    agentsMenuItem_->setChecked(context_.agents &&
                                EveryAgentSwitch(context_.agents(), store).isOn());
    refreshQuiet();
}

// The timed mute's item shows its end while it runs; the tooltip says why Bellwick is quiet.
void TrayController::refreshQuiet() {
    QuietSchedule* quiet = context_.quiet ? context_.quiet() : nullptr;
    // Without a schedule the item is greyed out, and the missing end below also unchecks it and
    // restores its title.
    timedMuteMenuItem_->setEnabled(quiet != nullptr);
    const auto end = quiet ? quiet->timedMuteEnd() : std::nullopt;
    timedMuteMenuItem_->setChecked(end.has_value());
    // With an end of "14:30" the item reads "Muted until 14:30".
    timedMuteMenuItem_->setText(end ? QStringLiteral("Muted until ") + QString::fromStdString(*end)
                                    : timedMuteTitle);
    if (!trayItem_) return;
    // Each new tooltip is a signal to the panel.
    if (const QString tip = toolTip(); trayItem_->toolTip() != tip) trayItem_->setToolTip(tip);
}

void TrayController::toggleMute() {
    SettingsStore& store = context_.store();
    // Flips the stored value, not the item's check mark, which the click has already changed; the
    // refresh then makes the two agree.
    store.globalMute = !store.globalMute.get();
    refreshMenu();
}

void TrayController::toggleTimedMute() {
    if (QuietSchedule* quiet = context_.quiet ? context_.quiet() : nullptr)
        quiet->toggleTimedMute();
    // Needed even if nothing was toggled: a click flips a checkable item by itself, and this puts
    // back the true state.
    refreshMenu();
}

void TrayController::toggleMonitor(int tag) {
    Setting<bool>* flag = monitorSwitch(context_.store(), tag);
    if (!flag) return;
    *flag = !flag->get();
    refreshMenu();
}

void TrayController::toggleAgents() {
    if (!context_.agents) return;
    EveryAgentSwitch every(context_.agents(), context_.store());
    // Each agent that could not be switched gets its own alert, with an id made from its name, and
    // one failure does not stop the reports of the others.
    for (const auto& failure : every.toggle()) {
        if (failure.error.declinedByUser()) continue;  // the user's answer a moment ago
        Alert alert;
        alert.id = "alert." + std::string(failure.agent.name) + "SettingsUpdate";
        alert.message = std::string(failure.agent.switchFailure);
        alert.informativeText = failure.error.description();
        context_.alerts.run(alert);
    }
    // The check mark follows what the agents' state is now, which after a partial failure may
    // differ from what the click showed.
    refreshMenu();
}

// Posts the work instead of opening the window inside the caller, which can be a menu click or a
// notification. Use showSettingsWindow where the window must exist on return.
void TrayController::openSettings() {
    std::weak_ptr<bool> alive = alive_;
    context_.mainQueue.post([this, alive] {
        if (auto a = alive.lock(); a && *a) showSettingsWindow();
    });
}

void TrayController::quit() {
    // Without a quit function in the context the call does nothing.
    if (context_.quit) context_.quit();
}

void TrayController::showSettingsWindow() {
    // Built at the first call and kept, so later calls only bring the same window forward, with
    // its size, place and content as they were.
    if (!settingsWindow_) {
        // A main window: screen readers and window tools see a frame, not a bare panel.
        auto window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("settingsWindow"));
        window->setWindowTitle(QStringLiteral("Bellwick Settings"));
        window->setWindowIcon(loadTrayIcon());
        // The window owns the view; settingsView_ is a plain pointer that stays valid as long as
        // settingsWindow_ does.
        settingsView_ = new SettingsView(context_.ui(), window.get());
        window->setCentralWidget(settingsView_);
        window->resize(600, 500);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), window->size());
            // Centres the window in the area that panels leave free: 600x500 in a free area of
            // 1920x1080 at the origin puts the corner at (660, 290).
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        // The menu's shortcuts work while the window has the focus.
        for (QAction* item : menu_.actions())
            if (!item->shortcut().isEmpty()) window->addAction(item);
        context_.presence.attachSettingsWindow(window.get());
        settingsWindow_ = std::move(window);
    }
    settingsWindow_->show();
    // Showing does nothing for a window that is already open, perhaps behind others, so it is also
    // raised and activated.
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
    context_.presence.activate();
}

}  // namespace bellwick
