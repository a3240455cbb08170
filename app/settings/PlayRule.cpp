/*
 * Turns a trigger's mode and path list into one request to the sound player. The overload for a
 * table row reads both from the store through member pointers and hands them to the other, so the
 * rule stands in one place.
 */
#include "settings/PlayRule.h"

#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {

void playTrigger(SoundRequests& player, std::string_view category, std::string_view defaultKey,
                 SoundSelectionMode mode, const std::vector<std::string>& paths,
                 const SoundOrigin& origin) {
    if (mode == SoundSelectionMode::shuffle) {
        player.playShuffle(category, defaultKey, paths, origin);
    } else {
        // An empty list still makes the call, so the player gets the default key.
        player.playSingle(category, defaultKey,
                          paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()),
                          origin);
    }
}

void playTrigger(SoundRequests& player, const SettingsStore& store, const TriggerRow& row,
                 const SoundOrigin& origin) {
    const auto mode = (store.*row.mode).get();
    const auto& paths = (store.*row.paths).get();
    playTrigger(player, row.category, row.defaultSoundKey, mode, paths, origin);
}

}  // namespace bellwick
