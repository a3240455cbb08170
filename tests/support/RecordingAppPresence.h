#pragma once

#include <string>
#include <vector>

#include "platform/AppPresence.h"

namespace bellwick::test {

class RecordingAppPresence final : public AppPresence {
  public:
    void setActivationPolicy(ActivationPolicy policy) override {
        calls.push_back(policy == ActivationPolicy::regular ? "regular" : "accessory");
    }
    void activate() override { calls.push_back("activate"); }

    std::vector<std::string> calls;
};

}  // namespace bellwick::test
