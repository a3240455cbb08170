#pragma once

#include <functional>

#include "platform/MainQueue.h"

namespace bellwick {

enum class DoNotDisturbState { off, on, unknown };

// The desktop's Do Not Disturb switch, as far as it can be read.
class DoNotDisturb {
  public:
    virtual ~DoNotDisturb() = default;
    virtual DoNotDisturbState state() const = 0;
    // Runs the task after each change of state. Main thread only.
    virtual TaskHandle watch(std::function<void()> onChange) = 0;
};

}  // namespace bellwick
