/*
 * Records the indexes at which a path occurs in the trigger lists and battery thresholds, and
 * later inserts a path at those indexes. Restoring works on the lists and modes as they are by
 * then, so choices made in between stay. The path put back may differ from the one recorded, since
 * only positions are kept.
 */
#include "sounds/SoundUses.h"

#include <algorithm>

#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

std::vector<std::size_t> positionsOf(const PathList& paths, const std::string& path) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == path) at.push_back(i);
    return at;
}

// The list with the path back in, or nullopt when it needs no change.
std::optional<PathList> restoredIn(PathList paths, SoundSelectionMode mode,
                                   const std::vector<std::size_t>& positions,
                                   const std::string& path) {
    if (std::find(paths.begin(), paths.end(), path) != paths.end()) return std::nullopt;
    if (mode == SoundSelectionMode::single) {
        if (!paths.empty()) return std::nullopt;
        return PathList{path};
    }
    // Positions ascend, so each insertion already counts the earlier ones: [a, b] with 1 and 3
    // becomes [a, x, b], then [a, x, b, x]. A list that has since shrunk takes the path at its
    // end.
    for (std::size_t at : positions)
        paths.insert(paths.begin() + std::ptrdiff_t(std::min(at, paths.size())), path);
    return paths;
}

}  // namespace

SoundUses SoundUses::of(const SettingsStore& store, const std::string& path) {
    SoundUses uses;
    for (const TriggerRow& row : triggerTable()) {
        auto at = positionsOf((store.*row.paths).get(), path);
        if (!at.empty()) uses.lists_.push_back({row.paths, row.mode, std::move(at)});
    }
    for (const auto& threshold : store.batteryThresholds.get()) {
        auto at = positionsOf(threshold.customSoundPaths, path);
        if (!at.empty()) uses.thresholds_.push_back({threshold.id, std::move(at)});
    }
    return uses;
}

void SoundUses::restore(SettingsStore& store, const std::string& path) const {
    for (const InList& list : lists_) {
        auto& setting = store.*list.paths;
        if (auto paths = restoredIn(setting.get(), (store.*list.mode).get(), list.positions, path))
            setting = std::move(*paths);
    }
    if (thresholds_.empty()) return;
    auto records = store.batteryThresholds.get();
    bool changed = false;
    for (const InThreshold& use : thresholds_)
        for (auto& record : records) {
            // Matched by id, so a threshold deleted since is skipped and a reordered one is still
            // found.
            if (record.id != use.id) continue;
            if (auto paths = restoredIn(record.customSoundPaths, record.customSoundMode,
                                        use.positions, path)) {
                record.customSoundPaths = std::move(*paths);
                changed = true;
            }
        }
    // The edited copy is written back once, and not at all when nothing changed.
    if (changed) store.batteryThresholds = std::move(records);
}

}  // namespace bellwick
