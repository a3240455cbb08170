#pragma once

#include <chrono>

#include "platform/WallClock.h"

namespace bellwick {

// The daily span of quiet hours in local time, from "from" up to "to"; "to" before "from"
// crosses midnight, and the two alike span the whole day.
struct QuietHours {
    int from = 0;  // minutes after midnight, 0 to 1439
    int to = 0;

    // From stored minutes, whatever was stored: cut to whole minutes and brought into the day.
    static QuietHours of(double from, double to);

    bool contains(const LocalTime& time) const;
    // How long until the span next begins or ends, seen from the time; more than zero.
    std::chrono::seconds untilNextEdge(const LocalTime& time) const;
};

}  // namespace bellwick
