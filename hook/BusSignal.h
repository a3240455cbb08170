#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SessionBusAddress.h"

namespace bellwick {

// Posts one agent notification as a D-Bus signal: object path /com/bellwick/agent, interface =
// the name without its last segment, member = the last segment, the fields as its a{ss}
// argument (none: a bare signal).
class BusSignal {
  public:
    static constexpr std::string_view kPath = "/com/bellwick/agent";

    // Connects to the first socket that takes a connection and writes the signal out. Never
    // waits past the deadline and never waits for anything the bus sends back. True once the
    // signal has been handed to the bus.
    static bool post(const std::vector<BusSocket>& sockets, std::string_view name,
                     std::chrono::steady_clock::time_point deadline,
                     const std::vector<std::pair<std::string, std::string>>& fields = {});
};

}  // namespace bellwick
