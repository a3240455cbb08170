#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bellwick {

// Cuts one connection's bytes into lines of at most AgentLine::maxBytes, newline included,
// and never holds more than that: a longer line is dropped up to its newline. A last line
// without a newline is never handed on.
class AgentLineBuffer {
  public:
    using LineHandler = std::function<void(std::string_view line)>;

    // Hands each complete line, without its newline, to `onLine`, in order. Gives the number
    // of over-long lines found.
    std::size_t append(std::string_view bytes, const LineHandler& onLine);

  private:
    std::string pending_;
    bool discarding_ = false;  // inside an over-long line, until its newline
};

}  // namespace bellwick
