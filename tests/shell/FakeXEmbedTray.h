#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace bellwick::test {

// The panel side of the XEmbed system tray protocol on an X display: a tray window that owns
// _NET_SYSTEM_TRAY_S0, announces itself with MANAGER and docks the icons that ask for it.
class FakeXEmbedTray {
  public:
    explicit FakeXEmbedTray(const std::string& display);
    ~FakeXEmbedTray();
    FakeXEmbedTray(const FakeXEmbedTray&) = delete;
    FakeXEmbedTray& operator=(const FakeXEmbedTray&) = delete;

    bool ok() const { return window_ != 0; }
    // Handles the dock requests that came; call it from the test's loop.
    void poll();

    // Clicks the docked icon with a mouse button, as the tray passes clicks on.
    void click(std::uint32_t icon, int button);

    // The icons in the tray now (an icon that was docked and then destroyed has left it).
    int iconsNow();

    // The icon windows docked so far, each once, in order.
    std::vector<std::uint32_t> docked;

  private:
    std::uint32_t atom(const char* name);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint32_t opcode_ = 0;
    std::uint32_t xembed_ = 0;
};

}  // namespace bellwick::test
