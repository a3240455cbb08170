#pragma once

namespace bellwick {

enum class ActivationPolicy { regular, accessory };

// Dock presence: whether the settings window has a taskbar entry, and activation.
class AppPresence {
  public:
    virtual ~AppPresence() = default;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void activate() = 0;
};

}  // namespace bellwick
