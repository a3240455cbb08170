#pragma once

#include <cstdint>
#include <string_view>

struct xcb_connection_t;
struct xcb_screen_t;

namespace bellwick {

// The atom of a name on the X connection; XCB_ATOM_NONE when the server does not answer.
std::uint32_t internAtom(xcb_connection_t* c, std::string_view name);

// The screen of that number on the connection; none past the last.
xcb_screen_t* screenAt(xcb_connection_t* c, int number);

}  // namespace bellwick
