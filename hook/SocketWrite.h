#pragma once

#include <chrono>
#include <string_view>

namespace bellwick {

// Waits for a non-blocking socket until the deadline; false when time is up or it failed.
bool waitForSocket(int fd, short events, std::chrono::steady_clock::time_point deadline);

// Writes all the bytes to a non-blocking socket, waiting for room no longer than the deadline.
bool writeAll(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline);

}  // namespace bellwick
