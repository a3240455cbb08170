/*
 * Works out in minutes of the day whether a local time lies in the quiet span, and in seconds how
 * long until its next edge.
 */
#include "sounds/quiet/QuietHours.h"

#include <algorithm>
#include <cmath>

namespace bellwick {
namespace {

constexpr int minutesPerDay = 24 * 60;
constexpr int secondsPerDay = minutesPerDay * 60;

int minuteOfDay(double stored) {
    if (!std::isfinite(stored)) return 0;
    // fmod keeps the sign, so -30 stays negative and becomes 1410 (23:30) below; 1500 becomes 60.
    const double whole = std::fmod(std::floor(stored), double(minutesPerDay));
    return int(whole < 0 ? whole + minutesPerDay : whole);
}

// Seconds from the time to the next start of the minute, more than zero.
int secondsUntil(int minute, const LocalTime& time) {
    // From 23:00 to 01:00: 3600 - 82800 = -79200, plus a day gives 7200. On the edge itself the
    // result is a full day, not zero.
    const int ahead = (minute * 60 - time.secondOfDay()) % secondsPerDay;
    return ahead <= 0 ? ahead + secondsPerDay : ahead;
}

}  // namespace

QuietHours QuietHours::of(double from, double to) { return {minuteOfDay(from), minuteOfDay(to)}; }

bool QuietHours::contains(const LocalTime& time) const {
    const int now = time.hour * 60 + time.minute;
    if (from == to) return true;
    if (from < to) return from <= now && now < to;
    // For 22:00 to 07:00, 23:30 passes the first test, 06:59 the second, and 07:00 neither.
    return now >= from || now < to;
}

std::chrono::seconds QuietHours::untilNextEdge(const LocalTime& time) const {
    if (from == to) return std::chrono::seconds(secondsPerDay);
    return std::chrono::seconds(std::min(secondsUntil(from, time), secondsUntil(to, time)));
}

}  // namespace bellwick
