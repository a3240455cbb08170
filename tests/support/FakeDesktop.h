#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/DoNotDisturb.h"
#include "platform/TerminalFocus.h"

namespace bellwick::test {

// Do Not Disturb as the test switches it; watchers hear of each switch.
class FakeDoNotDisturb final : public DoNotDisturb {
  public:
    DoNotDisturbState state() const override { return state_; }
    TaskHandle watch(std::function<void()> onChange) override {
        auto w = std::make_shared<Watch>();
        w->task = std::move(onChange);
        watches_.push_back(w);
        return TaskHandle(w);
    }
    void set(DoNotDisturbState state) {
        state_ = state;
        for (auto& w : std::vector(watches_))
            if (!w->cancelled) w->task();
    }

  private:
    struct Watch final : Cancellable {
        std::function<void()> task;
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };
    DoNotDisturbState state_ = DoNotDisturbState::off;
    std::vector<std::shared_ptr<Watch>> watches_;
};

// What is in front, by process; any other process is unknown.
class FakeTerminalFocus final : public TerminalFocus {
  public:
    // What is told of the first process of the lineage.
    InFront inFront(const std::vector<int>& lineage) override {
        asked.push_back(lineage);
        auto it = lineage.empty() ? front.end() : front.find(lineage.front());
        return it == front.end() ? InFront::unknown : it->second;
    }
    std::map<int, InFront> front;
    std::vector<std::vector<int>> asked;
};

}  // namespace bellwick::test
