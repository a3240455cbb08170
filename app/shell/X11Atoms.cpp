/*
 * Two small XCB helpers for code holding a connection: one asks the server for an atom and waits,
 * the other walks the screen list received at connection setup.
 */
#include "shell/X11Atoms.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace bellwick {

std::uint32_t internAtom(xcb_connection_t* c, std::string_view name) {
    auto cookie = xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

xcb_screen_t* screenAt(xcb_connection_t* c, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // With two screens, number 2 steps until `rem` is 0, so the result is null.
    for (int i = 0; it.rem && i < number; ++i) xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

}  // namespace bellwick
