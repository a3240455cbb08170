#pragma once

#include <cstdint>
#include <string>

#include "platform/linux/focus/FrontWindow.h"

struct xcb_connection_t;

namespace bellwick {

// On X11: the window manager's _NET_ACTIVE_WINDOW and that window's _NET_WM_PID, asked when
// wanted over a connection of its own (two round trips, no events to follow).
class X11FrontWindow final : public FrontWindow {
  public:
    explicit X11FrontWindow(std::string display);
    ~X11FrontWindow() override;
    X11FrontWindow(const X11FrontWindow&) = delete;
    X11FrontWindow& operator=(const X11FrontWindow&) = delete;

    std::optional<int> frontProcess() override;

  private:
    bool connected();
    std::optional<std::uint32_t> cardinal(std::uint32_t window, std::uint32_t property,
                                          std::uint32_t type);

    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t activeWindow_ = 0;
    std::uint32_t windowPid_ = 0;
};

}  // namespace bellwick
