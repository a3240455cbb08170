#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bellwick {

// The two D-Bus messages the hook tool sends, marshalled little-endian. Hand-written because
// the alternative, libsystemd, costs more to load than the whole run.
std::string helloMessage(std::uint32_t serial);
// With fields, the signal carries them as one a{ss} argument; without, it has no body. The
// strings must be valid UTF-8 without NUL, as the bus checks.
std::string signalMessage(std::uint32_t serial, std::string_view path, std::string_view interface,
                          std::string_view member,
                          const std::vector<std::pair<std::string, std::string>>& fields = {});

// Lower-case hex of the bytes, as the EXTERNAL authentication wants the uid.
std::string hexEncode(std::string_view bytes);

}  // namespace bellwick
