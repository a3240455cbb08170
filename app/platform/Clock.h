#pragma once

#include "platform/Time.h"

namespace bellwick {

// Monotonic time as the core sees it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

}  // namespace bellwick
