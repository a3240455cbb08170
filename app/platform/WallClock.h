#pragma once

#include <chrono>
#include <functional>

#include "platform/MainQueue.h"

namespace bellwick {

using WallTime = std::chrono::system_clock::time_point;

// A time of day as the user's time zone shows it.
struct LocalTime {
    int hour = 0;  // 0 to 23
    int minute = 0;
    int second = 0;
    int secondOfDay() const { return (hour * 60 + minute) * 60 + second; }
};

// The date and time the user sees. Unlike the monotonic Clock it can be set, its zone can
// change, and it runs on while the machine sleeps.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual WallTime now() const = 0;
    // The time of day at the instant, in the time zone in force now.
    virtual LocalTime local(WallTime at) const = 0;
    // Runs the task once the clock reaches the time, also when a step of the clock or a sleep
    // of the machine carries it past. Main thread only.
    virtual TaskHandle wakeAt(WallTime at, std::function<void()> task) = 0;
    // Runs the task after each step of the clock and each change of the time zone. Main thread
    // only.
    virtual TaskHandle watchChanges(std::function<void()> task) = 0;
};

}  // namespace bellwick
