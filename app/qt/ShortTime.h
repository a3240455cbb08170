#pragma once

#include <QString>
#include <string>

#include "platform/WallClock.h"

namespace bellwick {

// The locale's short time format without its seconds: "HH:mm", or "h:mm AP" where the locale
// reads twelve hours.
QString shortTimeFormat();

// A time of day in that format: "14:05".
std::string shortTimeText(const LocalTime& time);

}  // namespace bellwick
