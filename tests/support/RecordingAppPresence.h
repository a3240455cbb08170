/*
 * Stands in for the application's presence in tests: calls to either method append a word to one
 * list, so their relative order can be checked.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/AppPresence.h"

namespace bellwick::test {

class RecordingAppPresence final : public AppPresence {
  public:
    void setTaskbarPresence(TaskbarPresence presence) override {
        calls.push_back(presence == TaskbarPresence::shown ? "shown" : "hidden");
    }
    void activate() override { calls.push_back("activate"); }

    std::vector<std::string> calls;
};

}  // namespace bellwick::test
