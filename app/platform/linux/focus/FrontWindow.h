#pragma once

#include <optional>

namespace bellwick {

// The process of the desktop's active window, as one kind of desktop tells it.
class FrontWindow {
  public:
    virtual ~FrontWindow() = default;
    // None when it cannot be known; 0 when no window is active or it names no process.
    virtual std::optional<int> frontProcess() = 0;
};

}  // namespace bellwick
