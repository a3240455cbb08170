#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AgentWindows.h"

struct xcb_connection_t;

namespace bellwick {

// On X11: the window manager's client windows and their _NET_WM_PID, and _NET_ACTIVE_WINDOW to
// raise one, over a connection of its own made when first wanted.
class X11AgentWindows final : public AgentWindows {
  public:
    explicit X11AgentWindows(std::string display);
    ~X11AgentWindows() override;
    X11AgentWindows(const X11AgentWindows&) = delete;
    X11AgentWindows& operator=(const X11AgentWindows&) = delete;

    std::optional<Window> find(std::span<const int> processes) override;
    void raise(Window window) override;

  private:
    bool connected();
    std::vector<std::uint32_t> clients();

    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t clientList_ = 0;
    std::uint32_t windowPid_ = 0;
    std::uint32_t activeWindow_ = 0;
};

}  // namespace bellwick
