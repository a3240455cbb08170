#pragma once

#include <functional>

namespace bellwick {

// Whether the Wi-Fi path is usable. Reports the current state soon after start and again at
// every change, from any thread.
class NetworkPath {
public:
    virtual ~NetworkPath() = default;
    virtual void start(std::function<void(bool connected)> onUpdate) = 0;
    virtual void cancel() = 0;
};

}  // namespace bellwick
