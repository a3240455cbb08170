#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/SoundOrigin.h"
#include "settings/SoundSelectionMode.h"

namespace bellwick {

struct TriggerRow;
class SettingsStore;

// What a trigger asks of the sound player. SoundPlayer implements it; tests record it.
class SoundRequests {
  public:
    virtual ~SoundRequests() = default;
    virtual void playSingle(std::string_view category, std::string_view defaultKey,
                            const std::optional<std::string>& path) = 0;
    virtual void playShuffle(std::string_view category, std::string_view defaultKey,
                             const std::vector<std::string>& paths) = 0;
    // The same, knowing who asks. A player that weighs no origin plays it as a machine
    // trigger's.
    virtual void playSingle(std::string_view category, std::string_view defaultKey,
                            const std::optional<std::string>& path, const SoundOrigin& origin) {
        (void)origin;
        playSingle(category, defaultKey, path);
    }
    virtual void playShuffle(std::string_view category, std::string_view defaultKey,
                             const std::vector<std::string>& paths, const SoundOrigin& origin) {
        (void)origin;
        playShuffle(category, defaultKey, paths);
    }
    // Words to say right after the sound that the next play call starts, as part of it; that
    // call uses them up whether or not a sound starts. A player that cannot speak ignores them.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): an implementation keeps it.
    virtual void speakAfterNextSound(std::string line) { (void)line; }
};

// Shuffle plays the whole list; single plays the first path, or none when the list is empty.
void playTrigger(SoundRequests& player, std::string_view category, std::string_view defaultKey,
                 SoundSelectionMode mode, const std::vector<std::string>& paths,
                 const SoundOrigin& origin = {});

// The same rule for a row of the trigger table, reading mode and paths from the store now.
void playTrigger(SoundRequests& player, const SettingsStore& store, const TriggerRow& row,
                 const SoundOrigin& origin = {});

}  // namespace bellwick
