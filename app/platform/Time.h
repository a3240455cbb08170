/*
 * Nanosecond durations and steady-clock time points, with conversions from and to fractional
 * seconds; smaller fractions are cut off.
 */
#pragma once

#include <chrono>

namespace bellwick {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;

constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

constexpr double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace bellwick
