#include "platform/linux/focus/X11FrontWindow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace bellwick {
namespace {

// Made when missing: a window manager that starts after us uses the same atom.
std::uint32_t internAtom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

X11FrontWindow::X11FrontWindow(std::string display) : display_(std::move(display)) {}

X11FrontWindow::~X11FrontWindow() {
    if (connection_) xcb_disconnect(connection_);
}

// Connects on first use, and again after the display went away.
bool X11FrontWindow::connected() {
    if (connection_ && !xcb_connection_has_error(connection_)) return true;
    if (connection_) xcb_disconnect(connection_);
    int screen = 0;
    connection_ = xcb_connect(display_.c_str(), &screen);
    if (xcb_connection_has_error(connection_)) return false;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return false;
    root_ = it.data->root;
    activeWindow_ = internAtom(connection_, "_NET_ACTIVE_WINDOW");
    windowPid_ = internAtom(connection_, "_NET_WM_PID");
    return true;
}

std::optional<std::uint32_t> X11FrontWindow::cardinal(std::uint32_t window, std::uint32_t property,
                                                      std::uint32_t type) {
    auto cookie = xcb_get_property(connection_, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::uint32_t> value;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

std::optional<int> X11FrontWindow::frontProcess() {
    if (!connected() || activeWindow_ == XCB_ATOM_NONE) return std::nullopt;
    // A window manager that keeps no active window cannot say what is in front.
    auto window = cardinal(root_, activeWindow_, XCB_ATOM_WINDOW);
    if (!window) return std::nullopt;
    if (*window == XCB_WINDOW_NONE) return 0;
    auto pid = cardinal(*window, windowPid_, XCB_ATOM_CARDINAL);
    return pid ? int(*pid) : 0;
}

}  // namespace bellwick
