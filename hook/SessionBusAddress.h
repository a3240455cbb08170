#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

// A unix socket a session bus may listen on.
struct BusSocket {
    std::string name;
    bool abstract = false;

    bool operator==(const BusSocket&) const = default;
};

// Where the user's session bus is, found the way a desktop session finds it. Only unix
// sockets are taken: transports that would start a process or resolve a host name are
// skipped, so looking for the bus can neither launch anything nor block.
class SessionBusAddress {
  public:
    // Environment lookup: the value of a variable, or nothing when unset.
    using Environment = std::function<std::optional<std::string>(std::string_view)>;

    // The sockets of a D-Bus address list, in order.
    static std::vector<BusSocket> parse(std::string_view address);

    // DBUS_SESSION_BUS_ADDRESS; without it $XDG_RUNTIME_DIR/bus; without that variable
    // /run/user/<uid>/bus. A path that is not a socket gives no candidate.
    static std::vector<BusSocket> resolve(const Environment& environment, unsigned uid);
};

}  // namespace bellwick
