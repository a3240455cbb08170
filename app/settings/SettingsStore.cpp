/*
 * Carries settings to the user defaults and applies those with an outside effect. A write to a
 * setting runs its change action, which usually schedules a save; the save then gathers the
 * settings and writes them in one update. Keys whose stored value could not be used are left out
 * until their setting is written. The wiring and the save walk the same field lists and trigger
 * table, so a new setting has to be reachable from both.
 */
#include "settings/SettingsStore.h"

#include <exception>

#include "settings/StoreFields.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

// Counted from the latest change: writes at 0 s and 0.6 s lead to one save at 1.6 s.
constexpr Duration saveDelay = std::chrono::seconds(1);

// Keeps the order and treats every occurrence alike: with "a" replaced by "c", a, b, a becomes c,
// b, c; with no new path it becomes b.
PathList replacedIn(const PathList& paths, const std::string& oldPath,
                    const std::optional<std::string>& newPath) {
    PathList out;
    out.reserve(paths.size());
    for (const auto& p : paths) {
        if (p != oldPath)
            out.push_back(p);
        else if (newPath)
            out.push_back(*newPath);
    }
    return out;
}

}  // namespace

// Loading comes before wiring, so values set while loading cannot start a save or touch the login
// item through the actions attached here.
SettingsStore::SettingsStore(SettingsPorts ports)
    : defaults_(ports.defaults),
      mainQueue_(ports.mainQueue),
      loginItem_(ports.loginItem),
      appPresence_(ports.appPresence),
      files_(ports.files),
      resources_(std::move(ports.resources)),
      log_(ports.log) {
    isSettingLaunchAtLogin = false;
    migrateCheekyIrishMan();
    load();
    wireChangeActions();
}

// A waiting save is dropped, not carried out; an owner that wants the last changes stored calls
// saveNow first.
SettingsStore::~SettingsStore() { saveWorkItem_.cancel(); }

// A write is the user's word: a stored value kept because it could not be used gives way.
std::function<void()> SettingsStore::saveAction(std::string_view key) {
    // The action holds a view of the key, not a copy, so the key's characters must outlive it.
    return [this, key] {
        forgetKeptValue(key);
        scheduleSave();
    };
}

void SettingsStore::forgetKeptValue(std::string_view key) {
    // The set compares with std::less<>, so find takes the view without building a string.
    if (auto it = keptAsStored_.find(key); it != keptAsStored_.end()) keptAsStored_.erase(it);
}

void SettingsStore::keepAsStored(std::string_view key) {
    // The insertion fails for a key already in the set, so a key is logged once until it is
    // forgotten.
    if (!keptAsStored_.emplace(key).second || !log_) return;
    log_->write("Bellwick: the stored value of \"" + std::string(key) +
                "\" cannot be used; the default applies and the stored value is kept");
}

void SettingsStore::wireChangeActions() {
    auto notify = [this] { changeObservers_.notify(); };
    auto saved = [this, &notify](auto& setting) {
        setting.setAfterWrite(notify);
        setting.setChangeAction(saveAction(setting.key()));
    };
    for (auto flag : storefields::switches()) saved(this->*flag);
    for (auto flag : storefields::quietFlags) saved(this->*flag);
    for (auto number : storefields::numbers) saved(this->*number);
    for (auto number : storefields::quietNumbers) saved(this->*number);
    // These two apply an outside effect; the taskbar one schedules the save itself.
    showInDock.setChangeAction([this] {
        // This action does not go through saveAction, so it has to release the kept value itself;
        // otherwise the save would skip the new choice.
        forgetKeptValue(showInDock.key());
        applyShowInDock();
    });
    launchAtLogin.setAfterWrite(notify);
    // No save is scheduled here: the login item holds this state, and applyLaunchAtLogin reads it
    // back.
    launchAtLogin.setChangeAction([this] { applyLaunchAtLogin(); });
    for (const auto& row : triggerTable()) {
        // The member pointer is null for a trigger without a switch of its own.
        if (row.ownSwitch) {
            (this->*row.ownSwitch).setAfterWrite(notify);
            (this->*row.ownSwitch).setChangeAction(saveAction((this->*row.ownSwitch).key()));
        }
        (this->*row.mode).setAfterWrite(notify);
        (this->*row.mode).setChangeAction(saveAction((this->*row.mode).key()));
        (this->*row.paths).setAfterWrite(notify);
        (this->*row.paths).setChangeAction(saveAction((this->*row.paths).key()));
    }
    batteryThresholds.setAfterWrite(notify);
    batteryThresholds.setChangeAction(saveAction(batteryThresholds.key()));
    agentsSwitchedOffFromTray.setAfterWrite(notify);
    agentsSwitchedOffFromTray.setChangeAction(saveAction(agentsSwitchedOffFromTray.key()));
}

Subscription SettingsStore::subscribeToChanges(std::function<void()> observer) {
    return changeObservers_.add([observer = std::move(observer)] { observer(); });
}

void SettingsStore::scheduleSave() {
    // Dropping the earlier task restarts the delay, so a dragged slider ends in one save instead
    // of one per step.
    saveWorkItem_.cancel();
    savePending_ = true;
    // The destructor cancels the task, so it never runs on a destroyed store.
    saveWorkItem_ = mainQueue_.postAfter(saveDelay, [this] {
        savePending_ = false;
        save();
    });
}

void SettingsStore::save() {
    std::vector<std::pair<std::string, DefaultsValue>> values;
    auto put = [&values](const auto& s) { values.emplace_back(std::string(s.key()), s.get()); };
    for (auto flag : storefields::switches()) put(this->*flag);
    for (auto flag : storefields::quietFlags) put(this->*flag);
    for (auto number : storefields::numbers) put(this->*number);
    for (auto number : storefields::quietNumbers) put(this->*number);
    for (const auto& row : triggerTable()) {
        if (row.ownSwitch) {
            const auto& s = this->*row.ownSwitch;
            values.emplace_back(std::string(s.key()), s.get());
        }
        const auto& mode = this->*row.mode;
        // Modes go out as their text form, not as a number.
        values.emplace_back(std::string(mode.key()), std::string(rawValue(mode.get())));
        const auto& paths = this->*row.paths;
        values.emplace_back(std::string(paths.key()), paths.get());
    }
    values.emplace_back(std::string(agentsSwitchedOffFromTray.key()),
                        agentsSwitchedOffFromTray.get());
    try {
        // Encoding throws when a path is not valid UTF-8. The JSON is stored as bytes, unlike the
        // plain values above.
        auto json = encodeBatteryThresholds(batteryThresholds.get());
        values.emplace_back(std::string(batteryThresholds.key()), Bytes(json.begin(), json.end()));
    } catch (const std::exception&) {
        // Left as stored; the other keys still go out.
    }
    // For these keys the setting holds a default, which would overwrite the stored value if it
    // went out.
    std::erase_if(values, [this](const auto& v) { return keptAsStored_.contains(v.first); });
    defaults_.update(values);
    // Observers hear of changes, not of each save: two failures with the same reason and then a
    // success make two calls. The member is set first, so an observer that asks saveError gets the
    // new state.
    if (auto error = defaults_.lastWriteError(); error != saveError_) {
        saveError_ = error;
        saveFailureObservers_.notify(saveError_);
    }
}

Subscription SettingsStore::subscribeToSaveFailures(
    std::function<void(const std::error_code&)> observer) {
    return saveFailureObservers_.add(std::move(observer));
}

void SettingsStore::saveNow() {
    saveWorkItem_.reset();
    savePending_ = false;
    // Writes before returning, whether or not a save was waiting.
    save();
}

bool SettingsStore::hasPendingSave() const { return savePending_; }

void SettingsStore::applyShowInDock() {
    scheduleSave();
    const bool inDock = showInDock.get();
    appPresence_.setTaskbarPresence(inDock ? TaskbarPresence::shown : TaskbarPresence::hidden);
    if (!inDock) appPresence_.activate();
}

void SettingsStore::applyLaunchAtLogin() {
    // Set while the setting is being corrected below, whose write runs this method again.
    if (isSettingLaunchAtLogin) return;
    if (launchAtLogin.get())
        loginItem_.registerItem();
    else
        loginItem_.unregisterItem();
    // The system may refuse, so the setting follows the status read back, not the wish. If the
    // user switches it on and the item is not enabled afterwards, the setting returns to off.
    const bool actual = loginItem_.status() == LoginItemStatus::enabled;
    if (actual != launchAtLogin.get()) {
        // Without the flag, writing the corrected value would register or unregister the item a
        // second time.
        isSettingLaunchAtLogin = true;
        launchAtLogin = actual;
        isSettingLaunchAtLogin = false;
    }
}

void SettingsStore::replaceSoundPath(const std::string& oldPath,
                                     const std::optional<std::string>& newPath) {
    for (const auto& row : triggerTable()) {
        auto& paths = this->*row.paths;
        // Assigning to the setting, not editing its list in place, lets the save and the
        // notification follow.
        paths = replacedIn(paths.get(), oldPath, newPath);
    }
    for (std::size_t i = 0; i < batteryThresholds.get().size(); ++i) {
        // The list is copied, changed in one record and written back whole. It is fetched afresh
        // each round, so the changes of earlier rounds are kept.
        auto thresholds = batteryThresholds.get();
        thresholds[i].customSoundPaths =
            replacedIn(thresholds[i].customSoundPaths, oldPath, newPath);
        batteryThresholds = std::move(thresholds);
    }
}

void SettingsStore::setResetParticipants(ResetParticipants participants) {
    resetParticipants_ = std::move(participants);
}

}  // namespace bellwick
