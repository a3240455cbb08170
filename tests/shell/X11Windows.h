#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace bellwick::test {

// Looks at an X display as a window manager or a screen reader would.
class X11Windows {
  public:
    explicit X11Windows(const std::string& display);
    ~X11Windows();

    bool ok() const { return connection_ != nullptr; }

    struct Window {
        std::uint32_t id = 0;
        std::string name;
        bool viewable = false;
        bool operator==(const Window&) const = default;
    };
    // Every top-level window whose name begins with the prefix, mapped or not.
    std::vector<Window> named(const std::string& prefix);
    // Mapped top-level windows with the given _NET_WM_WINDOW_TYPE (e.g.
    // "_NET_WM_WINDOW_TYPE_POPUP_MENU").
    std::vector<Window> ofType(const std::string& type);
    // The atom names in the window's _NET_WM_STATE.
    std::vector<std::string> states(std::uint32_t window);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void requestClose(std::uint32_t window);

    // What an EWMH window manager tells: whether one runs, the client windows it manages (by
    // name prefix), and the active one. activate() asks it to activate a window, as a pager does.
    bool hasWindowManager();
    std::vector<Window> clients(const std::string& prefix);
    std::uint32_t activeWindow();
    void activate(std::uint32_t window);

  private:
    std::uint32_t atom(const char* name);
    std::string atomName(std::uint32_t atom);
    std::string windowName(std::uint32_t window);
    std::vector<std::uint32_t> children();
    std::vector<std::uint32_t> windowList(std::uint32_t window, const char* property);
    // A 32-bit client message about the window, its first datum and the time, sent to `to`.
    void sendMessage(std::uint32_t window, const char* type, std::uint32_t first, std::uint32_t to,
                     std::uint32_t mask);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
};

}  // namespace bellwick::test
