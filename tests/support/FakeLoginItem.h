/*
 * Stands in for the system's login item: registering moves the status to whatever outcome is set
 * beforehand, and both calls are counted.
 */
#pragma once

#include "platform/LoginItem.h"

namespace bellwick::test {

// A login item whose outcome the test decides.
class FakeLoginItem final : public LoginItem {
  public:
    bool registerItem() override {
        ++registerCalls;
        current = registerOutcome;
        // Any outcome but enabled makes this false, yet status() reports that outcome from then
        // on.
        return current == LoginItemStatus::enabled;
    }
    bool unregisterItem() override {
        ++unregisterCalls;
        current = LoginItemStatus::notRegistered;
        return true;
    }
    LoginItemStatus status() const override { return current; }

    LoginItemStatus current = LoginItemStatus::notRegistered;
    LoginItemStatus registerOutcome = LoginItemStatus::enabled;
    int registerCalls = 0;
    int unregisterCalls = 0;
};

}  // namespace bellwick::test
