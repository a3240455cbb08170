#pragma once

#include <chrono>
#include <optional>

#include "platform/WallClock.h"

namespace bellwick {

class SettingsStore;

// "Mute for 1 Hour", kept in the store as the time it ends so that it outlasts a restart.
struct TimedMute {
    static constexpr std::chrono::hours length{1};

    // The end while the timed mute runs at the time. A stored end further away than an hour
    // (the clock was set back) counts as an hour from now.
    static std::optional<WallTime> end(const SettingsStore& store, WallTime now);
    static void start(SettingsStore& store, WallTime now);
    static void stop(SettingsStore& store);
};

}  // namespace bellwick
