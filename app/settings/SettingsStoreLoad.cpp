// Construction: the one-time voice-folder migration and loading every setting.

#include <exception>

#include "settings/SettingsStore.h"
#include "settings/SoundRelocation.h"
#include "settings/StoreFields.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

// The slashes at both ends make the match cover a whole folder name, so a folder called "Cheeky
// Irish Man 2" is left alone.
constexpr std::string_view oldVoiceFolder = "/Cheeky Irish Man/";
constexpr std::string_view newVoiceFolder = "/British Race Car Commentator/";

bool renameVoiceFolder(std::string& path) {
    bool changed = false;
    // Each search resumes just past the name put in, so replaced text is not scanned again.
    for (auto at = path.find(oldVoiceFolder); at != std::string::npos;
         at = path.find(oldVoiceFolder, at + newVoiceFolder.size())) {
        path.replace(at, oldVoiceFolder.size(), newVoiceFolder);
        changed = true;
    }
    return changed;
}

bool renameVoiceFolder(std::vector<std::string>& paths) {
    bool changed = false;
    // The call stands before "||" so that it runs for each path; the other way round, the first
    // renamed path would keep the rest from being rewritten.
    for (auto& p : paths) changed = renameVoiceFolder(p) || changed;
    return changed;
}

// No agent trigger's key ever held the old folder name.
bool takesPartInMigration(const TriggerRow& row) {
    return !storefields::isAgentSwitch(row.groupSwitch);
}

std::optional<std::vector<BatteryThreshold>> storedThresholds(const Defaults& defaults,
                                                              std::string_view key) {
    auto data = defaults.get<Bytes>(key);
    if (!data) return std::nullopt;
    return decodeBatteryThresholds(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

}  // namespace

void SettingsStore::migrateCheekyIrishMan() {
    // The key's presence alone decides, whatever value it holds.
    if (defaults_.contains(storefields::migrationKey)) return;
    std::vector<std::pair<std::string, DefaultsValue>> changes;
    for (const auto& row : triggerTable()) {
        if (!takesPartInMigration(row)) continue;
        const auto listKey = std::string((this->*row.paths).key());
        if (auto list = defaults_.get<StringList>(listKey); list && !list->empty()) {
            if (renameVoiceFolder(*list)) changes.emplace_back(listKey, std::move(*list));
        }
    }
    // The older single-path keys are rewritten too, because load() still falls back to them when a
    // trigger has no stored list.
    for (const auto& row : triggerTable()) {
        if (!takesPartInMigration(row) || row.legacyPathKey.empty()) continue;
        if (auto path = defaults_.get<std::string>(row.legacyPathKey)) {
            if (renameVoiceFolder(*path))
                changes.emplace_back(std::string(row.legacyPathKey), *path);
        }
    }
    const auto thresholdsKey = std::string(batteryThresholds.key());
    if (auto thresholds = storedThresholds(defaults_, thresholdsKey)) {
        bool changed = false;
        for (auto& t : *thresholds) changed = renameVoiceFolder(t.customSoundPaths) || changed;
        if (changed) {
            // A failure to encode costs this entry alone: the renames gathered so far and the flag
            // are still written below.
            try {
                auto json = encodeBatteryThresholds(*thresholds);
                changes.emplace_back(thresholdsKey, Bytes(json.begin(), json.end()));
            } catch (const std::exception&) {
                // Left alone.
            }
        }
    }
    // One update, so the rewritten paths and the flag are stored together.
    changes.emplace_back(std::string(storefields::migrationKey), true);
    defaults_.update(changes);
}

void SettingsStore::load() {
    // Where typed() gives nothing, the setting is loaded with the value it already has, so the
    // initial values in SettingsStore serve as the defaults.
    auto read = [this]<typename T>(Setting<T>& s) { s.load(typed<T>(s.key()).value_or(s.get())); };
    for (auto flag : storefields::switches()) read(this->*flag);
    for (auto flag : storefields::quietFlags) read(this->*flag);
    for (auto number : storefields::numbers) read(this->*number);
    for (auto number : storefields::quietNumbers) read(this->*number);

    // Registration happens once, on the first load without this key. Later loads skip it, so a
    // login item the user has since removed is not put back.
    if (!defaults_.contains(storefields::launchAtLoginConfiguredKey)) {
        loginItem_.registerItem();
        defaults_.set(std::string(storefields::launchAtLoginConfiguredKey), true);
    }
    // The value comes from the system's login item status, so it follows changes made outside the
    // app.
    launchAtLogin.load(loginItem_.status() == LoginItemStatus::enabled);
    agentsSwitchedOffFromTray.load(typed<StringList>(agentsSwitchedOffFromTray.key())
                                       .value_or(agentsSwitchedOffFromTray.get()));

    // One index of the built-ins for every list: a custom sound is then never looked up.
    const SoundRelocation relocation(files_,
                                     allSoundFiles(loadBuiltInCatalogue(files_, resources_)));

    if (auto thresholds = storedThresholds(defaults_, batteryThresholds.key())) {
        for (auto& t : *thresholds)
            t.customSoundPaths = relocation.relocated(std::move(t.customSoundPaths));
        batteryThresholds.load(std::move(*thresholds));
    } else {
        // Thresholds that are stored but gave no result differ from absent ones: their key goes to
        // keepAsStored() before the defaults are loaded in their place.
        if (stored(batteryThresholds.key())) keepAsStored(batteryThresholds.key());
        batteryThresholds.load(defaultThresholds());
    }

    for (const auto& row : triggerTable()) {
        // A row may have no switch of its own, as "cpu_throttle" does; its group switch is then
        // the sole one.
        if (row.ownSwitch) {
            auto& own = this->*row.ownSwitch;
            own.load(typed<bool>(own.key()).value_or(true));
        }
        auto& pathsSetting = this->*row.paths;
        PathList paths;
        // A stored value that is no list gives an empty one; only an absent key the legacy one.
        if (auto list = typed<StringList>(pathsSetting.key())) {
            paths = std::move(*list);
        } else if (auto legacy = row.legacyPathKey.empty() || stored(pathsSetting.key())
                                     ? std::nullopt
                                     : defaults_.get<std::string>(row.legacyPathKey);
                   legacy && !legacy->empty()) {
            paths = {*legacy};
        }
        auto& modeSetting = this->*row.mode;
        auto raw = typed<std::string>(modeSetting.key());
        // Matching is exact, so a stored "Shuffle" parses to nothing: its key goes to
        // keepAsStored() and the mode is worked out from the paths, as if none were stored.
        auto parsed = raw ? soundSelectionMode(*raw) : std::nullopt;
        if (raw && !parsed) keepAsStored(modeSetting.key());
        // Without a usable stored mode, three paths give shuffle, while one path, such as a lone
        // legacy one, gives single.
        auto mode = parsed.value_or(modeForPathCount(paths.size()));
        if (!paths.empty()) paths = relocation.relocated(std::move(paths));
        // With no paths left to play, the trigger gets its default sounds, and shuffle replaces
        // even a stored "single".
        if (paths.empty()) {
            paths = defaultSoundPaths(files_, resources_, row.defaultSoundKey);
            mode = SoundSelectionMode::shuffle;
        }
        pathsSetting.load(std::move(paths));
        modeSetting.load(mode);
    }
}

}  // namespace bellwick
