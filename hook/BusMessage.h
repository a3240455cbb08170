#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bellwick {

// The two D-Bus messages the hook tool sends, marshalled little-endian with no body.
// Hand-written because the alternative, libsystemd, costs more to load than the whole run.
std::string helloMessage(std::uint32_t serial);
std::string signalMessage(std::uint32_t serial, std::string_view path, std::string_view interface,
                          std::string_view member);

// Lower-case hex of the bytes, as the EXTERNAL authentication wants the uid.
std::string hexEncode(std::string_view bytes);

}  // namespace bellwick
