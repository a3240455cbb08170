/*
 * The timed mute lives in the store as one number, the end in seconds since the clock's epoch,
 * with 0 for none. Whether it runs is worked out from that number and the caller's time on each
 * call.
 */
#include "sounds/quiet/TimedMute.h"

#include <cmath>

#include "settings/SettingsStore.h"

namespace bellwick {
namespace {

std::optional<WallTime> storedEnd(double seconds) {
    // The far past and the far future are both out of the clock's range.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 1e11) return std::nullopt;
    return WallTime(
        std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace

std::optional<WallTime> TimedMute::end(const SettingsStore& store, WallTime now) {
    auto stored = storedEnd(store.mutedUntil());
    if (!stored || *stored <= now) return std::nullopt;
    // At 14:00 a stored end of 16:30 gives 15:00.
    return std::min(*stored, now + length);
}

void TimedMute::start(SettingsStore& store, WallTime now) {
    store.mutedUntil = std::chrono::duration<double>((now + length).time_since_epoch()).count();
}

void TimedMute::stop(SettingsStore& store) { store.mutedUntil = 0.0; }

}  // namespace bellwick
