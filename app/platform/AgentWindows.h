#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace bellwick {

// The desktop's windows an agent runs in, found through its processes.
class AgentWindows {
  public:
    using Window = std::uint64_t;

    virtual ~AgentWindows() = default;
    // The window of the first of the processes (nearest the agent first) that has one; none
    // when none has, or the desktop does not tell.
    virtual std::optional<Window> find(std::span<const int> processes) = 0;
    // Brings the window to the front, on its workspace, as a click on it in a taskbar would.
    virtual void raise(Window window) = 0;
};

}  // namespace bellwick
