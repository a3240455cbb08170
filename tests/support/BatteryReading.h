/*
 * Reduces a power-source snapshot to the state and capacity of the internal battery, so that tests
 * can compare two readings and print them on a mismatch.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "platform/PowerSources.h"

namespace bellwick::test {

// What a power-source adapter reports for the internal battery, in a comparable form.
struct Battery {
    std::string state;
    std::int64_t capacity;
    bool operator==(const Battery&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Battery& b) {
    return os << b.state << " " << b.capacity;
}

inline std::optional<Battery> internalBattery(PowerSources& sources) {
    auto snapshot = sources.snapshot();
    // A failed snapshot and one without an internal battery both give nullopt. A source lacking
    // one of the keys read here makes at() throw instead.
    if (!snapshot) return std::nullopt;
    for (auto& d : *snapshot)
        if (std::get<std::string>(d.at("Type")) == "InternalBattery")
            return Battery{std::get<std::string>(d.at("Power Source State")),
                           std::get<std::int64_t>(d.at("Current Capacity"))};
    return std::nullopt;
}

}  // namespace bellwick::test
