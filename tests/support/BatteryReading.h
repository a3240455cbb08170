#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/PowerSources.h"

namespace bellwick::test {

// What a power-source adapter reports for the internal battery, in a comparable form.
struct Battery {
    std::string state;  // "AC Power" or "Battery Power"
    std::int64_t capacity;
    bool operator==(const Battery&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Battery& b) {
    return os << b.state << " " << b.capacity;
}

inline std::optional<Battery> internalBattery(PowerSources& sources) {
    auto snapshot = sources.snapshot();
    if (!snapshot || !snapshot->battery) return std::nullopt;
    return Battery{snapshot->battery->onAc ? "AC Power" : "Battery Power",
                   snapshot->battery->percent};
}

}  // namespace bellwick::test
