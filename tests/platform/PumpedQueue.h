#pragma once

#include <chrono>
#include <vector>

#include "support/VirtualQueue.h"

namespace bellwick::test {

// Virtual time, but with descriptors that really become readable: an adapter on a real
// socket (udev, netlink) runs on it as on the main loop, while its timers stay virtual.
class PumpedQueue final : public MainQueue, public Clock {
  public:
    TimePoint now() const override { return queue_.now(); }
    void post(std::function<void()> task) override { queue_.post(std::move(task)); }
    TaskHandle postAfter(Duration delay, std::function<void()> task) override {
        return queue_.postAfter(delay, std::move(task));
    }
    TaskHandle repeatEvery(Duration interval, std::function<void()> task) override {
        return queue_.repeatEvery(interval, std::move(task));
    }
    TaskHandle watchReadable(int fd, std::function<void()> task) override;

    // Waits (real time, bounded) until a watched descriptor is readable, runs its watcher and
    // whatever is due; false when nothing became readable.
    bool pump(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    void advance(Duration by) { queue_.advance(by); }

  private:
    VirtualQueue queue_;
    std::vector<int> fds_;
};

}  // namespace bellwick::test
