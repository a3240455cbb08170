/*
 * Sets or clears a window's two skip states by one of two routes, chosen by whether its native
 * window is visible. A hidden window has its state list read, edited and written back; for a
 * visible one a request goes to the root window. Both routes use Qt's own connection and end in
 * the same flush, and without an X11 connection or a widget nothing happens.
 */
#include "shell/X11TaskbarHint.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/X11Atoms.h"

namespace bellwick {
namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_atom_t> currentStates(xcb_connection_t* c, xcb_window_t window, xcb_atom_t state) {
    std::vector<xcb_atom_t> atoms;
    auto cookie = xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
    auto* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return atoms;
    // A property that is not set still gives a reply, with type none and format 0, so the list
    // then stays empty.
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        auto* data = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four: 12 bytes make three atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

}  // namespace

void setSkipTaskbarHint(QWidget* window, bool skip) {
    xcb_connection_t* c = x11Connection();
    if (!c || !window) return;
    // `winId()` creates the native window when there is none yet, so this comes before
    // `windowHandle()` is asked.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t hints[] = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                internAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Mapped means the native window is shown, which lags the widget during its show event.
    const bool mapped = window->windowHandle() && window->windowHandle()->isVisible();
    if (!mapped) {
        auto atoms = currentStates(c, id, state);
        for (xcb_atom_t hint : hints) {
            // Erasing first keeps a hint from being listed twice when it was already set. The
            // other states in the list survive the replacing write below.
            std::erase(atoms, hint);
            if (skip) atoms.push_back(hint);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            std::uint32_t(atoms.size()), atoms.data());
    } else {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
        message.data.data32[1] = hints[0];
        message.data.data32[2] = hints[1];
        message.data.data32[3] = 1;  // from a normal application
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(c);
}

}  // namespace bellwick
