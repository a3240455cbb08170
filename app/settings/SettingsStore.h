#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/AppPresence.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "settings/BatteryThreshold.h"
#include "settings/BuiltInCatalogue.h"
#include "settings/Setting.h"
#include "settings/SoundSelectionMode.h"

namespace bellwick {

using PathList = std::vector<std::string>;

// Declared early because AgentHookRemoval names a pointer to one of its members before the class
// is defined.
class SettingsStore;

// Removes one agent's hooks; true on success, when the agent's switch may go off.
struct AgentHookRemoval {
    // Says which switch to turn off, not in which store; the reset applies it to its own store. A
    // null pointer makes the reset pass over the entry without calling uninstall.
    Setting<bool> SettingsStore::*agentSwitch;
    std::function<bool()> uninstall;
};

// The reset reaches beyond the store through these; unset steps are skipped.
struct ResetParticipants {
    std::function<void()> resetLibrary;
    std::vector<AgentHookRemoval> uninstallAgentHooks = {};  // in the agent table's order
};

struct SettingsPorts {
    Defaults& defaults;
    MainQueue& mainQueue;
    LoginItem& loginItem;
    AppPresence& appPresence;
    const Files& files;
    Resources resources;
    Log* log = nullptr;  // hears of stored values that cannot be used
};

// Every persistent setting, observable, mirrored into the user defaults.
class SettingsStore {
  public:
    // Has effects beyond memory: it may rewrite stored paths, and on the first run it registers
    // the login item.
    explicit SettingsStore(SettingsPorts ports);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The production instance; defined by the application's wiring.
    static SettingsStore& shared();

    // The initial value doubles as the default when nothing usable is stored. The reset writes its
    // own literals, so a changed default has to be changed in both places.
    Setting<bool> globalMute{"globalMute", false};
    Setting<double> globalVolume{"globalVolume", 0.7};
    Setting<double> cooldownSeconds{"cooldownSeconds", 1.0};
    Setting<bool> showInDock{"showInDock", false};
    // Mirrors the login item: load takes it from the item's status, and save does not write it. A
    // write registers or unregisters the item and may be corrected straight away if the status
    // disagrees.
    Setting<bool> launchAtLogin{"", false};
    // True only while the store writes the actual status back into launchAtLogin, which keeps that
    // write from acting on the login item again.
    bool isSettingLaunchAtLogin = false;

    // When sounds hold back besides the mute: the desktop's Do Not Disturb, quiet hours, the
    // timed mute and the agent's terminal in front.
    Setting<bool> quietInDoNotDisturb{"quietInDoNotDisturb", true};
    Setting<bool> doNotDisturbExceptNeedsYou{"doNotDisturbExceptNeedsYou", false};
    Setting<bool> quietHoursEnabled{"quietHoursEnabled", false};
    // Minutes after local midnight; "to" before "from" crosses midnight.
    Setting<double> quietHoursFrom{"quietHoursFrom", 22 * 60.0};
    Setting<double> quietHoursTo{"quietHoursTo", 7 * 60.0};
    Setting<bool> quietHoursExceptNeedsYou{"quietHoursExceptNeedsYou", false};
    // When "Mute for 1 Hour" ends, in seconds since 1970 (UTC); 0: no timed mute.
    Setting<double> mutedUntil{"mutedUntil", 0.0};
    Setting<bool> quietWhileAgentInFront{"quietWhileAgentInFront", false};

    // Also identifies a group: the reset compares this member's pointer with each row's
    // groupSwitch to find the triggers that belong to it.
    Setting<bool> batteryEnabled{"batteryEnabled", true};
    Setting<bool> chargerPlugSoundEnabled{"chargerPlugSoundEnabled", true};
    Setting<SoundSelectionMode> chargerPlugSoundMode{"chargerPlugSoundMode",
                                                     SoundSelectionMode::shuffle};
    // The empty list is only a starting point. Load fills it with the row's default sounds when no
    // usable path is found.
    Setting<PathList> chargerPlugSoundPaths{"chargerPlugSoundPaths", {}};
    Setting<bool> chargerUnplugSoundEnabled{"chargerUnplugSoundEnabled", true};
    Setting<SoundSelectionMode> chargerUnplugSoundMode{"chargerUnplugSoundMode",
                                                       SoundSelectionMode::shuffle};
    Setting<PathList> chargerUnplugSoundPaths{"chargerUnplugSoundPaths", {}};
    Setting<bool> fullyChargedSoundEnabled{"fullyChargedSoundEnabled", true};
    Setting<SoundSelectionMode> fullyChargedSoundMode{"fullyChargedSoundMode",
                                                      SoundSelectionMode::shuffle};
    Setting<PathList> fullyChargedSoundPaths{"fullyChargedSoundPaths", {}};
    // Stored as encoded JSON bytes, not as a list, so it is loaded, wired and saved apart from the
    // tables. With nothing usable stored, load puts defaultThresholds here.
    Setting<std::vector<BatteryThreshold>> batteryThresholds{"batteryThresholds", {}};

    // This group declares no separate switch for its sound, unlike the battery, Wi-Fi and USB
    // groups.
    Setting<bool> cpuEnabled{"cpuEnabled", true};
    Setting<double> cpuThresholdPercent{"cpuThresholdPercent", 90.0};
    Setting<double> cpuSustainedSeconds{"cpuSustainedSeconds", 10.0};
    Setting<SoundSelectionMode> cpuSoundMode{"cpuSoundMode", SoundSelectionMode::shuffle};
    Setting<PathList> cpuSoundPaths{"cpuSoundPaths", {}};

    Setting<bool> wifiEnabled{"wifiEnabled", true};
    Setting<bool> wifiConnectSoundEnabled{"wifiConnectSoundEnabled", true};
    Setting<SoundSelectionMode> wifiConnectSoundMode{"wifiConnectSoundMode",
                                                     SoundSelectionMode::shuffle};
    Setting<PathList> wifiConnectSoundPaths{"wifiConnectSoundPaths", {}};
    Setting<bool> wifiDisconnectSoundEnabled{"wifiDisconnectSoundEnabled", true};
    Setting<SoundSelectionMode> wifiDisconnectSoundMode{"wifiDisconnectSoundMode",
                                                        SoundSelectionMode::shuffle};
    Setting<PathList> wifiDisconnectSoundPaths{"wifiDisconnectSoundPaths", {}};
    Setting<bool> wifiLatencySoundEnabled{"wifiLatencySoundEnabled", true};
    Setting<SoundSelectionMode> wifiLatencySoundMode{"wifiLatencySoundMode",
                                                     SoundSelectionMode::shuffle};
    Setting<PathList> wifiLatencySoundPaths{"wifiLatencySoundPaths", {}};
    // One of the plain numbers, so the group reset for Wi-Fi does not touch it; resetToDefaults
    // writes it separately.
    Setting<double> wifiLatencyThresholdMs{"wifiLatencyThresholdMs", 200.0};
    Setting<double> wifiPingIntervalSeconds{"wifiPingIntervalSeconds", 10.0};

    Setting<bool> usbEnabled{"usbEnabled", true};
    Setting<bool> usbPlugSoundEnabled{"usbPlugSoundEnabled", true};
    Setting<SoundSelectionMode> usbPlugSoundMode{"usbPlugSoundMode", SoundSelectionMode::shuffle};
    Setting<PathList> usbPlugSoundPaths{"usbPlugSoundPaths", {}};
    Setting<bool> usbUnplugSoundEnabled{"usbUnplugSoundEnabled", true};
    Setting<SoundSelectionMode> usbUnplugSoundMode{"usbUnplugSoundMode",
                                                   SoundSelectionMode::shuffle};
    Setting<PathList> usbUnplugSoundPaths{"usbUnplugSoundPaths", {}};

    Setting<bool> claudeAgentEnabled{"claudeAgentEnabled", false};
    Setting<bool> claudeNeedsYouSoundEnabled{"claudeNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> claudeNeedsYouSoundMode{"claudeNeedsYouSoundMode",
                                                        SoundSelectionMode::shuffle};
    Setting<PathList> claudeNeedsYouSoundPaths{"claudeNeedsYouSoundPaths", {}};
    Setting<bool> claudeDoneSoundEnabled{"claudeDoneSoundEnabled", true};
    Setting<SoundSelectionMode> claudeDoneSoundMode{"claudeDoneSoundMode",
                                                    SoundSelectionMode::shuffle};
    Setting<PathList> claudeDoneSoundPaths{"claudeDoneSoundPaths", {}};
    Setting<bool> codexAgentEnabled{"codexAgentEnabled", false};
    Setting<bool> codexNeedsYouSoundEnabled{"codexNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> codexNeedsYouSoundMode{"codexNeedsYouSoundMode",
                                                       SoundSelectionMode::shuffle};
    Setting<PathList> codexNeedsYouSoundPaths{"codexNeedsYouSoundPaths", {}};
    Setting<bool> codexDoneSoundEnabled{"codexDoneSoundEnabled", true};
    Setting<SoundSelectionMode> codexDoneSoundMode{"codexDoneSoundMode",
                                                   SoundSelectionMode::shuffle};
    Setting<PathList> codexDoneSoundPaths{"codexDoneSoundPaths", {}};
    Setting<bool> geminiAgentEnabled{"geminiAgentEnabled", false};
    Setting<bool> geminiNeedsYouSoundEnabled{"geminiNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> geminiNeedsYouSoundMode{"geminiNeedsYouSoundMode",
                                                        SoundSelectionMode::shuffle};
    Setting<PathList> geminiNeedsYouSoundPaths{"geminiNeedsYouSoundPaths", {}};
    Setting<bool> geminiDoneSoundEnabled{"geminiDoneSoundEnabled", true};
    Setting<SoundSelectionMode> geminiDoneSoundMode{"geminiDoneSoundMode",
                                                    SoundSelectionMode::shuffle};
    Setting<PathList> geminiDoneSoundPaths{"geminiDoneSoundPaths", {}};
    Setting<bool> qwenAgentEnabled{"qwenAgentEnabled", false};
    Setting<bool> qwenNeedsYouSoundEnabled{"qwenNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> qwenNeedsYouSoundMode{"qwenNeedsYouSoundMode",
                                                      SoundSelectionMode::shuffle};
    Setting<PathList> qwenNeedsYouSoundPaths{"qwenNeedsYouSoundPaths", {}};
    Setting<bool> qwenDoneSoundEnabled{"qwenDoneSoundEnabled", true};
    Setting<SoundSelectionMode> qwenDoneSoundMode{"qwenDoneSoundMode", SoundSelectionMode::shuffle};
    Setting<PathList> qwenDoneSoundPaths{"qwenDoneSoundPaths", {}};
    Setting<bool> copilotAgentEnabled{"copilotAgentEnabled", false};
    Setting<bool> copilotNeedsYouSoundEnabled{"copilotNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> copilotNeedsYouSoundMode{"copilotNeedsYouSoundMode",
                                                         SoundSelectionMode::shuffle};
    Setting<PathList> copilotNeedsYouSoundPaths{"copilotNeedsYouSoundPaths", {}};
    Setting<bool> copilotDoneSoundEnabled{"copilotDoneSoundEnabled", true};
    Setting<SoundSelectionMode> copilotDoneSoundMode{"copilotDoneSoundMode",
                                                     SoundSelectionMode::shuffle};
    Setting<PathList> copilotDoneSoundPaths{"copilotDoneSoundPaths", {}};
    Setting<bool> opencodeAgentEnabled{"opencodeAgentEnabled", false};
    Setting<bool> opencodeNeedsYouSoundEnabled{"opencodeNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> opencodeNeedsYouSoundMode{"opencodeNeedsYouSoundMode",
                                                          SoundSelectionMode::shuffle};
    Setting<PathList> opencodeNeedsYouSoundPaths{"opencodeNeedsYouSoundPaths", {}};
    Setting<bool> opencodeDoneSoundEnabled{"opencodeDoneSoundEnabled", true};
    Setting<SoundSelectionMode> opencodeDoneSoundMode{"opencodeDoneSoundMode",
                                                      SoundSelectionMode::shuffle};
    Setting<PathList> opencodeDoneSoundPaths{"opencodeDoneSoundPaths", {}};
    Setting<bool> droidAgentEnabled{"droidAgentEnabled", false};
    Setting<bool> droidNeedsYouSoundEnabled{"droidNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> droidNeedsYouSoundMode{"droidNeedsYouSoundMode",
                                                       SoundSelectionMode::shuffle};
    Setting<PathList> droidNeedsYouSoundPaths{"droidNeedsYouSoundPaths", {}};
    Setting<bool> droidDoneSoundEnabled{"droidDoneSoundEnabled", true};
    Setting<SoundSelectionMode> droidDoneSoundMode{"droidDoneSoundMode",
                                                   SoundSelectionMode::shuffle};
    Setting<PathList> droidDoneSoundPaths{"droidDoneSoundPaths", {}};
    Setting<bool> kiloAgentEnabled{"kiloAgentEnabled", false};
    Setting<bool> kiloNeedsYouSoundEnabled{"kiloNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> kiloNeedsYouSoundMode{"kiloNeedsYouSoundMode",
                                                      SoundSelectionMode::shuffle};
    Setting<PathList> kiloNeedsYouSoundPaths{"kiloNeedsYouSoundPaths", {}};
    Setting<bool> kiloDoneSoundEnabled{"kiloDoneSoundEnabled", true};
    Setting<SoundSelectionMode> kiloDoneSoundMode{"kiloDoneSoundMode", SoundSelectionMode::shuffle};
    Setting<PathList> kiloDoneSoundPaths{"kiloDoneSoundPaths", {}};
    // pi and Cline CLI tell of no moment they wait for the user: "done" only.
    Setting<bool> piAgentEnabled{"piAgentEnabled", false};
    Setting<bool> piDoneSoundEnabled{"piDoneSoundEnabled", true};
    Setting<SoundSelectionMode> piDoneSoundMode{"piDoneSoundMode", SoundSelectionMode::shuffle};
    Setting<PathList> piDoneSoundPaths{"piDoneSoundPaths", {}};
    Setting<bool> clineAgentEnabled{"clineAgentEnabled", false};
    Setting<bool> clineDoneSoundEnabled{"clineDoneSoundEnabled", true};
    Setting<SoundSelectionMode> clineDoneSoundMode{"clineDoneSoundMode",
                                                   SoundSelectionMode::shuffle};
    Setting<PathList> clineDoneSoundPaths{"clineDoneSoundPaths", {}};
    // Claude Code's reminder a minute after a turn ended unanswered: off, it plays nothing.
    Setting<bool> remindWhenAgentWaits{"remindWhenAgentWaits", true};
    // A desktop notice beside each agent sound, one per session.
    Setting<bool> showAgentNotifications{"showAgentNotifications", false};
    // The agents the tray's "Agents" item switched off, by agent word: switching it on again
    // brings back these.
    Setting<StringList> agentsSwitchedOffFromTray{"agentsSwitchedOffFromTray", {}};
    // After an agent's sound, its project's name is said.
    Setting<bool> sayProjectName{"sayProjectName", false};

    // Observers of any write to any setting (the windows redraw).
    Subscription subscribeToChanges(std::function<void()> observer);

    void scheduleSave();
    void save();
    void saveNow();
    bool hasPendingSave() const;
    // Why the last save could not be stored; none once one was. The settings stay in effect,
    // and the next change saves them all again.
    std::error_code saveError() const { return saveError_; }
    // Told when saving starts to fail (with the reason), when the reason changes, and when a
    // save works again (with no error).
    Subscription subscribeToSaveFailures(std::function<void(const std::error_code&)> observer);

    // Replaces the path in every trigger list and battery threshold, or removes it when newPath is
    // empty.
    void replaceSoundPath(const std::string& oldPath, const std::optional<std::string>& newPath);
    // Uses ordinary writes, so observers and system effects run along the way, and finishes with
    // an immediate save.
    void resetToDefaults();
    // Replaces the whole set of steps; nothing is merged with the earlier ones.
    void setResetParticipants(ResetParticipants participants);

    const Resources& resources() const { return resources_; }
    const Files& files() const { return files_; }
    Defaults& defaults() { return defaults_; }
    std::vector<BatteryThreshold> defaultThresholds() const;

    // Keys whose stored value could not be used at load: the defaults apply, but saves leave
    // the stored value as it is until the setting is written.
    const std::set<std::string, std::less<>>& keysKeptAsStored() const { return keptAsStored_; }

  private:
    void keepAsStored(std::string_view key);
    // The stored value of a type; a value of another type is kept as stored.
    template <typename T>
    std::optional<T> typed(std::string_view key) {
        // An empty result has two meanings that callers treat alike but save does not. With no
        // stored value the default applies and is written by the next save; with an unusable one
        // the default applies too, but the key is recorded and save leaves it out.
        auto value = defaults_.get<T>(key);
        if (!value && stored(key)) keepAsStored(key);
        return value;
    }
    void forgetKeptValue(std::string_view key);
    // Whether the key holds anything at all, of a type the store reads or not.
    bool stored(std::string_view key) const {
        // Either answer is enough: a key that contains denies still counts when raw data is found
        // for it.
        return defaults_.contains(key) || defaults_.data(key).has_value();
    }
    // The returned function captures this and the key as a view, so it must not outlive the store.
    // It is held by the store's own settings.
    std::function<void()> saveAction(std::string_view key);
    void applyShowInDock();
    void applyLaunchAtLogin();
    void migrateCheekyIrishMan();
    void load();
    void wireChangeActions();

    Defaults& defaults_;
    MainQueue& mainQueue_;
    LoginItem& loginItem_;
    AppPresence& appPresence_;
    const Files& files_;
    Resources resources_;
    Log* log_;
    std::set<std::string, std::less<>> keptAsStored_;
    ResetParticipants resetParticipants_;
    TaskHandle saveWorkItem_;
    bool savePending_ = false;
    ObserverList<> changeObservers_;
    std::error_code saveError_;
    ObserverList<std::error_code> saveFailureObservers_;
};

}  // namespace bellwick
