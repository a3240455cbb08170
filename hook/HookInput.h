#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace bellwick {

// Reads a file descriptor to end of file, keeping at most `cap` bytes. An input over the cap
// is drained to its end and discarded, so the writer is never left blocked. Gives nothing
// when the input is over the cap, cannot be read, or has not ended by the deadline.
class HookInput {
  public:
    static constexpr std::size_t kCap = std::size_t{1} << 20;

    static std::optional<std::string> read(int fd, std::size_t cap,
                                           std::chrono::steady_clock::time_point deadline);
};

}  // namespace bellwick
