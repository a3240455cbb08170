/*
 * Acts as an old-style X11 system tray over its own xcb connection. The constructor creates a
 * window, claims the tray selection and announces itself; poll() then handles dock requests,
 * adopting each new icon and recording it in `docked`. Nothing runs in the background, so a test
 * has to call poll() for icons to be embedded. Clicks are sent as synthetic events to the icon
 * window.
 */
#include "FakeXEmbedTray.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bellwick::test {
namespace {

constexpr std::uint32_t requestDock = 0;     // SYSTEM_TRAY_REQUEST_DOCK
constexpr std::uint32_t embeddedNotify = 0;  // XEMBED_EMBEDDED_NOTIFY
// Icons are square; the 240 pixel wide tray window has room for ten side by side.
constexpr std::uint16_t iconSize = 24;

// A format 32 message holds five words, so `data` may have at most five; words not given stay
// zero. The message is only queued, and callers flush.
void sendMessage(xcb_connection_t* c, std::uint32_t to, std::uint32_t window, std::uint32_t type,
                 std::uint32_t mask, std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::size_t i = 0;
    for (auto d : data) message.data.data32[i++] = d;
    xcb_send_event(c, 0, to, mask, reinterpret_cast<const char*>(&message));
}

}  // namespace

FakeXEmbedTray::FakeXEmbedTray(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even on failure, so the error has to be asked for. The
    // destructor still has to release it.
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const std::uint32_t window = xcb_generate_id(connection_);
    // The values must follow the order of the mask bits, lowest first: background pixel, then
    // event mask.
    const std::uint32_t values[] = {0x2f2f2f, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 240, iconSize,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const std::uint32_t horizontal = 0;
    // Set before the selection is claimed, so a client that finds the tray can already read its
    // orientation.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                        atom("_NET_SYSTEM_TRAY_ORIENTATION"), XCB_ATOM_CARDINAL, 32, 1,
                        &horizontal);
    xcb_map_window(connection_, window);
    const std::uint32_t selection = atom("_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(connection_, window, selection, XCB_CURRENT_TIME);
    // Claiming a selection brings no reply, so the owner is read back to learn whether the claim
    // took effect.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection),
                                      nullptr),
        &std::free);
    if (!owner || owner->owner != window) return;
    // Tells clients already running that a tray has arrived; they listen for this on the root
    // window. The words are time, selection and owner window.
    sendMessage(connection_, screen->root, screen->root, atom("MANAGER"),
                XCB_EVENT_MASK_STRUCTURE_NOTIFY, {XCB_CURRENT_TIME, selection, window, 0, 0});
    opcode_ = atom("_NET_SYSTEM_TRAY_OPCODE");
    xembed_ = atom("_XEMBED");
    xcb_flush(connection_);
    // Set last, so an early return above leaves it unset.
    window_ = window;
}

FakeXEmbedTray::~FakeXEmbedTray() {
    if (connection_) xcb_disconnect(connection_);
}

// Creates the atom if the server does not know it. Each call waits for a reply, and a failed one
// gives 0.
std::uint32_t FakeXEmbedTray::atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : 0;
}

void FakeXEmbedTray::poll() {
    if (!ok()) return;
    // Takes what has already arrived and never blocks; each event is owned here and has to be
    // freed.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        // The top bit marks events sent by another client: a client message then arrives as 161,
        // and masking gives 33, its real type. Word 1 is the request and word 2 the icon window.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == opcode_ &&
            message->data.data32[1] == requestDock) {
            const std::uint32_t icon = message->data.data32[2];
            // Qt may ask twice when the tray comes while it docks: the icon stays in its place.
            if (std::find(docked.begin(), docked.end(), icon) != docked.end()) {
                // `continue` skips the free at the end of the loop, so it is done here.
                std::free(event);
                continue;
            }
            // As a tray does: the icon becomes a child of the tray, sized, shown, and told.
            xcb_reparent_window(connection_, icon, window_, std::int16_t(docked.size() * iconSize),
                                0);
            const std::uint32_t geometry[] = {iconSize, iconSize};
            xcb_configure_window(connection_, icon,
                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
            xcb_map_window(connection_, icon);
            // The fourth word names the embedding window and the last is the protocol version, 0.
            sendMessage(connection_, icon, icon, xembed_, XCB_EVENT_MASK_NO_EVENT,
                        {XCB_CURRENT_TIME, embeddedNotify, 0, window_, 0});
            xcb_flush(connection_);
            // Added after placement because the count picks the slot: with two icons docked, the
            // third goes to x = 48.
            docked.push_back(icon);
        }
        std::free(event);
    }
}

}  // namespace bellwick::test

namespace bellwick::test {

// Asks the server for the tray's current children, whereas `docked` keeps icons that have since
// gone. A failed query counts as 0.
int FakeXEmbedTray::iconsNow() {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr),
        &std::free);
    return tree ? xcb_query_tree_children_length(tree.get()) : 0;
}

void FakeXEmbedTray::click(std::uint32_t icon, int button) {
    for (auto type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
        xcb_button_press_event_t event{};
        event.response_type = std::uint8_t(type);
        event.detail = std::uint8_t(button);
        event.root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        event.event = icon;
        event.child = XCB_NONE;
        // The middle of a 24 pixel icon.
        event.event_x = event.event_y = 12;
        event.root_x = std::int16_t(12 + 24 * (docked.size() - 1));
        event.root_y = 12;
        event.same_screen = 1;
        // The event reaches clients that selected this mask on the icon, so press and release each
        // need their own.
        const auto mask =
            type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
        xcb_send_event(connection_, 0, icon, mask, reinterpret_cast<const char*>(&event));
    }
    // Without the flush, both events could stay in xcb's output buffer.
    xcb_flush(connection_);
}

}  // namespace bellwick::test
