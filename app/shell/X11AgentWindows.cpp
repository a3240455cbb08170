/*
 * Finds the window that belongs to one of several processes and asks the window manager to
 * activate it, over an X connection of its own. Both find and raise go through connected first,
 * which opens the connection when needed and replaces a broken one. The root window and the atoms
 * are fetched again with each new connection, so they fit the server in use.
 */
#include "shell/X11AgentWindows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shell/X11Atoms.h"

namespace bellwick {
namespace {

// A property of 32-bit values of the type; empty when it is not there.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    // The length counts 32-bit units, so at most 4096 values are read and a longer list is cut
    // there.
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, 4096);
    auto* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return out;
    // A missing property still gives a reply, but with another type and format, and so ends as an
    // empty list.
    if (reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length comes in bytes: 12 bytes are 3 values.
        out.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

}  // namespace

X11AgentWindows::X11AgentWindows(std::string display) : display_(std::move(display)) {}

X11AgentWindows::~X11AgentWindows() {
    if (connection_) xcb_disconnect(connection_);
}

bool X11AgentWindows::connected() {
    if (connection_ && !xcb_connection_has_error(connection_)) return true;
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display_.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that one has to be released with
    // xcb_disconnect too.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t* screen = screenAt(c, screenNumber);
    if (!screen) {
        xcb_disconnect(c);
        return false;
    }
    connection_ = c;
    root_ = screen->root;
    clientList_ = internAtom(c, "_NET_CLIENT_LIST");
    windowPid_ = internAtom(c, "_NET_WM_PID");
    activeWindow_ = internAtom(c, "_NET_ACTIVE_WINDOW");
    return true;
}

// The window manager's list; without one, the top-level windows themselves.
std::vector<std::uint32_t> X11AgentWindows::clients() {
    auto list = values(connection_, root_, clientList_, XCB_ATOM_WINDOW);
    if (!list.empty()) return list;
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree) return list;
    const auto* children = xcb_query_tree_children(tree);
    list.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return list;
}

// The order of processes is the preference. With {50, 40, 7} and windows of 7 and then 40, index 2
// is taken first and index 1 replaces it, so the window of 40 wins. Among windows of the same
// process the first in the list stays.
std::optional<AgentWindows::Window> X11AgentWindows::find(std::span<const int> processes) {
    if (processes.empty() || !connected()) return std::nullopt;
    const auto windows = clients();
    // All the requests first, then the replies: one round trip for the lot.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const auto window : windows)
        cookies.push_back(
            xcb_get_property(connection_, 0, window, windowPid_, XCB_ATOM_CARDINAL, 0, 1));
    std::optional<std::size_t> best;  // the index into processes of the nearest found
    std::optional<Window> found;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto* reply = xcb_get_property_reply(connection_, cookies[i], nullptr);
        // A window may have closed since it was listed; its request fails and it is skipped.
        if (!reply) continue;
        if (reply->format == 32 && reply->type == XCB_ATOM_CARDINAL &&
            xcb_get_property_value_length(reply) == 4) {
            const int pid = int(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply)));
            const auto at = std::find(processes.begin(), processes.end(), pid);
            const auto index = std::size_t(at - processes.begin());
            if (pid > 0 && at != processes.end() && (!best || index < *best)) {
                best = index;
                found = windows[i];
            }
        }
        std::free(reply);
    }
    return found;
}

void X11AgentWindows::raise(Window window) {
    // May connect anew, so activeWindow_ and root_ are read only after this.
    if (!connected()) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = activeWindow_;
    // Source 2: the user asked, from outside the application, as a pager does.
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root window with the substructure masks, because it is the window manager
    // listening there, not the window itself, that carries out the request.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Requests are buffered, and no reply is awaited here that would push this one out.
    xcb_flush(connection_);
}

}  // namespace bellwick
