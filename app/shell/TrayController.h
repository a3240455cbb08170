/*
 * Declares the controller that ties the tray item, its menu and the settings window to the
 * settings store. The public toggles are what the menu items call, and each ends by refreshing the
 * menu from the stored state. The tray item and the settings window come into being later than the
 * controller, so their accessors can return null, while the menu and its actions are there from
 * construction on.
 */
#pragma once

#include <QAction>
#include <QDBusConnection>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "settings/Setting.h"
#include "shell/MenuCheckStyle.h"
#include "shell/ShellContext.h"
#include "shell/UpdateController.h"

namespace bellwick {

class SettingsView;
class TrayHostWatch;

// The tray item, its menu and the settings window.
class TrayController final : public QObject {
  public:
    // Set once the settings window was opened with the note that there is no tray.
    static constexpr std::string_view noTrayNoteShownKey = "noTrayNoteShown";
    static constexpr const char* saveFailureAlertId = "alert.settingsSave";

    // What the user is told when the settings cannot be saved.
    static std::string saveFailureText(const std::error_code& error);
    static Alert saveFailureAlert(const std::error_code& error);

    // Both arguments are kept as references and must outlive the controller.
    TrayController(UpdateController& updater, ShellContext& context);
    ~TrayController() override;

    void toggleMute();
    void toggleTimedMute();
    // Takes the tags 1 to 4 for battery, CPU, WiFi and USB; others are ignored.
    void toggleMonitor(int tag);
    void toggleAgents();
    // Opens the window later, from the main queue, unlike showSettingsWindow, which does it before
    // returning.
    void openSettings();
    void quit();
    void refreshMenu();
    void showSettingsWindow();

    QMenu& menu() { return menu_; }
    // Null until the wait for a panel has ended. Do not keep the pointer: the item is deleted and
    // made anew after the bus comes back.
    QSystemTrayIcon* trayItem() const { return trayItem_; }
    // Null until the settings are first shown.
    QWidget* settingsWindow() const { return settingsWindow_.get(); }
    QAction* muteMenuItem() const { return muteMenuItem_; }
    QAction* timedMuteMenuItem() const { return timedMuteMenuItem_; }
    QAction* batteryMenuItem() const { return batteryMenuItem_; }
    QAction* cpuMenuItem() const { return cpuMenuItem_; }
    QAction* wifiMenuItem() const { return wifiMenuItem_; }
    QAction* usbMenuItem() const { return usbMenuItem_; }
    QAction* agentsMenuItem() const { return agentsMenuItem_; }
    // The symbol the mute item shows now.
    std::string_view muteSymbol() const { return muteSymbol_; }

  private:
    // The position counts from 0; the tag stored in the item is one higher.
    QAction* makeToggleItem(const QString& title, std::string_view symbol, int position);
    void createTrayItem();
    void waitForTrayHost(QDBusConnection bus, bool again);
    void trayHostWaitEnded(TrayHost host, bool again);
    void setMuteSymbol(std::string_view symbol);
    void refreshQuiet();
    void saveFailureChanged(const std::error_code& error);
    QString toolTip() const;

    UpdateController& updater_;
    ShellContext& context_;
    QSystemTrayIcon* trayItem_ = nullptr;
    std::unique_ptr<QWidget> settingsWindow_;
    SettingsView* settingsView_ = nullptr;       // its content
    std::unique_ptr<MenuCheckStyle> menuStyle_;  // outlives the menu that uses it
    QMenu menu_;
    // The menu is the parent of these actions and deletes them.
    QAction* muteMenuItem_ = nullptr;
    QAction* timedMuteMenuItem_ = nullptr;
    QAction* batteryMenuItem_ = nullptr;
    QAction* cpuMenuItem_ = nullptr;
    QAction* wifiMenuItem_ = nullptr;
    QAction* usbMenuItem_ = nullptr;
    QAction* agentsMenuItem_ = nullptr;
    // A view without a copy of its own, so setMuteSymbol must be given text that lasts, such as
    // the string constants it gets now.
    std::string_view muteSymbol_;
    // A child of this object, replaced at each new wait.
    TrayHostWatch* hostWatch_ = nullptr;
    Subscription openSettingsObservation_;
    Subscription storeObservation_;
    Subscription quietObservation_;
    Subscription saveFailureObservation_;
    Subscription busRejoin_;
    bool saveFailureShown_ = false;  // the alert of the failure that lasts now
    // Queued tasks hold this weakly and run only while it exists and is true; the destructor sets
    // it to false before anything is torn down.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bellwick
