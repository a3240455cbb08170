/*
 * Reads and steers the windows of an X display over one xcb connection, blocking for the reply to
 * each query. The queries start either from the root's direct children, which named() and ofType()
 * filter, or from properties a window manager keeps on the root, which clients(), activeWindow()
 * and hasWindowManager() read through windowList(). Requests to close or activate go out as client
 * messages by way of sendMessage(). A null connection_ marks a display that couldn't be opened;
 * the public methods check it and give empty results, while the private query helpers count on
 * their callers having done so.
 */
#include "X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace bellwick::test {
namespace {

// Owns a reply, which xcb allocates with malloc and leaves to the caller to free. Keep it a local:
// a copy would free the same pointer twice. Anything taken from the reply has to be copied out
// before it goes out of scope.
template <typename T>
struct Reply {
    T* p;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

}  // namespace

X11Windows::X11Windows(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even on failure, and that object still has to be disconnected
    // before the pointer is cleared.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11Windows::~X11Windows() {
    if (connection_) xcb_disconnect(connection_);
}

// Creates the atom if the server lacks it. 0, which is no valid atom, stands for a failed request.
std::uint32_t X11Windows::atom(const char* name) {
    Reply r(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : 0;
}

std::string X11Windows::atomName(std::uint32_t a) {
    Reply r(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, a), nullptr));
    if (!r) return {};
    // The name in the reply has no terminating null, so its length must be passed along.
    return std::string(xcb_get_atom_name_name(r.p),
                       std::size_t(xcb_get_atom_name_name_length(r.p)));
}

std::string X11Windows::windowName(std::uint32_t window) {
    // The EWMH name goes first and the older WM_NAME is the fallback when it is missing or empty.
    // Any property type is accepted, and the limit of 4096 counts 4-byte units, so up to 16384
    // bytes are read.
    for (std::uint32_t property : {atom("_NET_WM_NAME"), std::uint32_t(XCB_ATOM_WM_NAME)}) {
        Reply r(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr));
        if (r && xcb_get_property_value_length(r.p) > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(r.p)),
                               std::size_t(xcb_get_property_value_length(r.p)));
    }
    return {};
}

// Only direct children of the root. A window manager that puts clients inside frames hides them
// from this list, which is where clients() helps.
std::vector<std::uint32_t> X11Windows::children() {
    Reply r(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!r) return {};
    auto* c = xcb_query_tree_children(r.p);
    return std::vector<std::uint32_t>(c, c + xcb_query_tree_children_length(r.p));
}

std::vector<X11Windows::Window> X11Windows::named(const std::string& prefix) {
    std::vector<Window> out;
    if (!connection_) return out;
    for (auto id : children()) {
        auto name = windowName(id);
        // rfind from position 0 can match only at the start, so this is a prefix test; an empty
        // prefix keeps every window, even a nameless one.
        if (name.rfind(prefix, 0) != 0) continue;
        Reply a(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, id), nullptr));
        // If the window vanished after the tree was read, the attributes reply is null and it
        // counts as not viewable.
        out.push_back({id, name, a && a->map_state == XCB_MAP_STATE_VIEWABLE});
    }
    return out;
}

std::vector<X11Windows::Window> X11Windows::ofType(const std::string& type) {
    std::vector<Window> out;
    if (!connection_) return out;
    const auto wanted = atom(type.c_str());
    const auto typeProperty = atom("_NET_WM_WINDOW_TYPE");
    for (auto id : children()) {
        Reply a(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, id), nullptr));
        if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        Reply r(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, id, typeProperty, XCB_ATOM_ATOM, 0, 64),
            nullptr));
        if (!r) continue;
        auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
        // The length is in bytes and each atom takes 4, so 8 bytes mean two types. A window may
        // list several, and a match on any of them counts.
        for (int i = 0; i < xcb_get_property_value_length(r.p) / 4; ++i)
            if (atoms[i] == wanted) out.push_back({id, windowName(id), true});
    }
    return out;
}

std::vector<std::string> X11Windows::states(std::uint32_t window) {
    std::vector<std::string> out;
    if (!connection_) return out;
    Reply r(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!r) return out;
    auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    for (int i = 0; i < xcb_get_property_value_length(r.p) / 4; ++i)
        out.push_back(atomName(atoms[i]));
    return out;
}

// `window` is what the message is about and `to` is who receives it; they differ when the root is
// addressed on a window's behalf. The flush is needed because no reply is awaited that would push
// the request out.
void X11Windows::sendMessage(std::uint32_t window, const char* type, std::uint32_t first,
                             std::uint32_t to, std::uint32_t mask) {
    if (!connection_) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    message.data.data32[0] = first;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, to, mask, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void X11Windows::requestClose(std::uint32_t window) {
    // Checked here as well as in sendMessage(), since atom() in the arguments runs before that
    // check.
    if (!connection_) return;
    // With an empty mask the server delivers the event to the client that created the window.
    sendMessage(window, "WM_PROTOCOLS", atom("WM_DELETE_WINDOW"), window, XCB_EVENT_MASK_NO_EVENT);
}

std::vector<std::uint32_t> X11Windows::windowList(std::uint32_t window, const char* property) {
    Reply r(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom(property), XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    // A missing property comes back with format 0, so it ends here as an empty list.
    if (!r || r->format != 32) return {};
    auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    return std::vector<std::uint32_t>(ids, ids + xcb_get_property_value_length(r.p) / 4);
}

bool X11Windows::hasWindowManager() {
    return connection_ && !windowList(root_, "_NET_SUPPORTING_WM_CHECK").empty();
}

std::vector<X11Windows::Window> X11Windows::clients(const std::string& prefix) {
    std::vector<Window> out;
    if (!connection_) return out;
    for (auto id : windowList(root_, "_NET_CLIENT_LIST")) {
        auto name = windowName(id);
        // Marked viewable without asking the server: being on the manager's list is taken as
        // enough.
        if (name.rfind(prefix, 0) == 0) out.push_back({id, name, true});
    }
    return out;
}

std::uint32_t X11Windows::activeWindow() {
    if (!connection_) return 0;
    auto active = windowList(root_, "_NET_ACTIVE_WINDOW");
    // 0 covers no connection, no such property and an empty one alike.
    return active.empty() ? 0 : active.front();
}

void X11Windows::activate(std::uint32_t window) {
    // From a pager (2): the window manager does as it is told.
    sendMessage(window, "_NET_ACTIVE_WINDOW", 2, root_,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

}  // namespace bellwick::test
