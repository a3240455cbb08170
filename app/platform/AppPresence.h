#pragma once

namespace bellwick {

enum class TaskbarPresence { shown, hidden };

// Taskbar presence: whether the settings window has a taskbar entry, and activation.
class AppPresence {
  public:
    virtual ~AppPresence() = default;
    virtual void setTaskbarPresence(TaskbarPresence presence) = 0;
    virtual void activate() = 0;
};

}  // namespace bellwick
