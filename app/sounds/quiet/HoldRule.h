#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Time.h"
#include "settings/SoundOrigin.h"

namespace bellwick {

// A trigger's sound as the rules weigh it.
struct SoundAsk {
    std::string_view category;
    std::string_view defaultKey;
    const SoundOrigin& origin;
    TimePoint now;
    std::optional<TimePoint> lastPlayTime;  // when the last trigger sound started; none: never
};

// One rule that may hold a sound back.
struct HoldRule {
    std::string_view name;  // "Do Not Disturb": how other rules find its place
    // Why the rule holds the sound ("muted until 14:05"), or none when it lets it play.
    std::function<std::optional<std::string>(const SoundAsk&)> holds;
};

}  // namespace bellwick
