#include "settings/SettingsStore.h"

// Interim: construction and writes only, so the other parts link and run their tests.
// Loading, saving, migration and reset land with the full store.

namespace bellwick {

SettingsStore::SettingsStore(SettingsPorts ports)
    : defaults_(ports.defaults),
      mainQueue_(ports.mainQueue),
      loginItem_(ports.loginItem),
      appPresence_(ports.appPresence),
      resources_(std::move(ports.resources)) {}

SettingsStore::~SettingsStore() { saveWorkItem_.cancel(); }

Subscription SettingsStore::subscribeToChanges(std::function<void()> observer) {
    return changeObservers_.add([observer = std::move(observer)] { observer(); });
}

void SettingsStore::scheduleSave() {}
void SettingsStore::save() {}
void SettingsStore::saveNow() {}
bool SettingsStore::hasPendingSave() const { return false; }
void SettingsStore::replaceSoundPath(const std::string&, const std::optional<std::string>&) {}
void SettingsStore::resetToDefaults() {}
void SettingsStore::setResetParticipants(ResetParticipants participants) {
    resetParticipants_ = std::move(participants);
}
std::vector<BatteryThreshold> SettingsStore::defaultThresholds() const { return {}; }
void SettingsStore::applyShowInDock() {}
void SettingsStore::applyLaunchAtLogin() {}
void SettingsStore::migrateCheekyIrishMan() {}
void SettingsStore::load() {}
void SettingsStore::wireChangeActions() {}

}  // namespace bellwick
