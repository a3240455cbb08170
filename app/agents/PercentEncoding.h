#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bellwick {

// Percent-encoding as the agent socket's lines and D-Bus addresses use it: a byte as %XX.

// Bytes that stand for themselves: [A-Za-z0-9._~-].
bool isUnreservedByte(char c);

// The bytes the text stands for; none when a % is not followed by two hex digits, or, when
// `onlyUnreserved`, a byte other than those appears as itself.
std::optional<std::string> percentDecoded(std::string_view text, bool onlyUnreserved);

// Appends the bytes with every byte but the unreserved ones as %XX.
void percentEncode(std::string_view bytes, std::string& out);
// The size percentEncode gives.
std::size_t percentEncodedSize(std::string_view bytes);

}  // namespace bellwick
