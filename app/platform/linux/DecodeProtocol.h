#pragma once

#include <cstdint>

namespace bellwick::decodeprotocol {

// Between the audio engine and bellwick-decode, over the helper's stdin and stdout, native
// byte order (both ends are one build):
//   request:  uint32 path length, the path's bytes
//   response: uint32 status (ok or failed), uint64 sample count, the int16 samples
inline constexpr std::uint32_t ok = 0;
inline constexpr std::uint32_t failed = 1;
inline constexpr std::uint32_t maxPathBytes = 64 * 1024;

}  // namespace bellwick::decodeprotocol
