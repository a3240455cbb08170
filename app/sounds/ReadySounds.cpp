/*
 * Keeps the sound choices of the settings' lists built between requests, so that asking again need
 * not look up the files anew. Entries are built on first use, by made() for the user's lists and
 * in defaults() for the built-in ones. The subscriptions drop what a change makes stale, and the
 * next request rebuilds it.
 */
#include "sounds/ReadySounds.h"

#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {

ReadySounds::ReadySounds(SettingsStore& store, SoundLibrary& library)
    : store_(store),
      library_(library),
      relocation_(store.files(), allSoundFiles(library.bundledSounds())) {
    // rows_ keeps the order of triggerTable(), because forList() pairs the two by index.
    for (const auto& row : triggerTable()) {
        const auto index = rows_.size();
        rows_.push_back({&(store.*row.paths).get(), std::nullopt});
        // Captures the index, not a reference, since rows_ is still growing and may move its
        // elements.
        subscriptions_.push_back((store.*row.paths).subscribe([this, index](const PathList&) {
            rows_[index].choices.reset();
        }));
    }
    subscriptions_.push_back(store.batteryThresholds.subscribe(
        [this](const std::vector<BatteryThreshold>&) { thresholdsKnown_ = false; }));
    // A rescan may bring back, or take away, a file that was put in place by hand.
    subscriptions_.push_back(
        library.subscribeToCustomSounds([this](const SoundList&) { forgetLists(); }));
    subscriptions_.push_back(library.subscribeToRemovedKeys(
        [this](const std::set<std::string>&) { defaults_.clear(); }));
}

void ReadySounds::forgetLists() {
    for (auto& row : rows_) row.choices.reset();
    thresholdsKnown_ = false;
}

const SoundChoices& ReadySounds::made(Ready& ready) {
    if (!ready.choices) ready.choices.emplace(store_.files(), *ready.paths, relocation_);
    return *ready.choices;
}

SoundChoices ReadySounds::forList(std::string_view defaultKey,
                                  const std::vector<std::string>& paths) {
    // The same list is found by its address; a copy of it (a caller that took one) by its
    // contents, which costs a comparison and no look-up on disk.
    auto matches = [&paths](const Ready& ready) {
        // The address is compared first, so the usual case skips comparing the contents.
        return ready.paths == &paths || *ready.paths == paths;
    };
    const auto rows = triggerTable();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].defaultSoundKey == defaultKey && matches(rows_[i])) return made(rows_[i]);
    if (defaultKey.starts_with("battery_")) {
        const auto& thresholds = store_.batteryThresholds.get();
        // The entries point into the vector of thresholds, so they are all made anew after it
        // changes; they also pair with it by index.
        if (!thresholdsKnown_) {
            thresholds_.clear();
            for (const auto& threshold : thresholds)
                thresholds_.push_back({&threshold.customSoundPaths, std::nullopt});
            thresholdsKnown_ = true;
        }
        for (std::size_t i = 0; i < thresholds.size(); ++i)
            if (thresholds[i].defaultSoundKey() == defaultKey && matches(thresholds_[i]))
                return made(thresholds_[i]);
    }
    // A list that matches no stored setting gets choices of its own, which are not kept.
    return SoundChoices(store_.files(), paths, relocation_);
}

SoundChoices ReadySounds::defaults(std::string_view defaultKey) {
    auto found = defaults_.find(defaultKey);
    if (found == defaults_.end()) {
        // Removed built-in sounds are left out before the list is kept, which is why a change of
        // the removed keys clears defaults_.
        std::vector<std::string> kept;
        for (auto& path : defaultSoundPaths(store_.files(), store_.resources(), defaultKey))
            if (!library_.isRemovedBuiltIn(path)) kept.push_back(std::move(path));
        found = defaults_.emplace(std::string(defaultKey), std::move(kept)).first;
    }
    return SoundChoices(store_.files(), found->second);
}

}  // namespace bellwick
