#pragma once

#include <functional>

namespace bellwick {

struct PathUpdate {
    bool connected = false;
    // The first report of a source, at start or once the daemon behind it restarted, came or
    // went: where the path stands, not a change.
    bool fresh = false;
    bool operator==(const PathUpdate&) const = default;
};

// Whether the Wi-Fi path is usable. Reports the current state soon after start and again at
// every change, from any thread.
class NetworkPath {
  public:
    virtual ~NetworkPath() = default;
    virtual void start(std::function<void(PathUpdate)> onUpdate) = 0;
    virtual void cancel() = 0;
};

}  // namespace bellwick
