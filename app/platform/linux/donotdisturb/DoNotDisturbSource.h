#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/DoNotDisturb.h"

namespace bellwick {

// One place a desktop keeps its Do Not Disturb switch. It tells its watchers of each change of
// state and says why it cannot be read while it cannot. Main thread only.
class DoNotDisturbSource : public DoNotDisturb {
  public:
    DoNotDisturbState state() const override { return state_; }
    TaskHandle watch(std::function<void()> onChange) override;
    // Why the state cannot be read ("no notification service"); empty while it can.
    const std::string& unreadable() const { return unreadable_; }
    // Whether the first reading has come back, readable or not.
    bool settled() const { return settled_; }

  protected:
    void set(DoNotDisturbState state, std::string unreadable = {});

  private:
    struct Watch;
    DoNotDisturbState state_ = DoNotDisturbState::unknown;
    std::string unreadable_ = "not read yet";
    bool settled_ = false;
    std::vector<std::shared_ptr<Watch>> watches_;
};

}  // namespace bellwick
