#pragma once

#include <atomic>
#include <functional>

#include "platform/MainQueue.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// The main queue as the library sees it, counting what background work hands back.
class CountingQueue final : public MainQueue {
  public:
    explicit CountingQueue(VirtualQueue& queue) : queue_(queue) {}
    // Counted once queued, so a waiter that sees the count can run the task at once.
    void post(std::function<void()> task) override {
        queue_.post(std::move(task));
        ++posts;
    }
    TaskHandle postAfter(Duration d, std::function<void()> t) override {
        return queue_.postAfter(d, std::move(t));
    }
    TaskHandle repeatEvery(Duration d, std::function<void()> t) override {
        return queue_.repeatEvery(d, std::move(t));
    }
    TaskHandle watchReadable(int fd, std::function<void()> t) override {
        return queue_.watchReadable(fd, std::move(t));
    }
    std::atomic<int> posts{0};

  private:
    VirtualQueue& queue_;
};

}  // namespace bellwick::test
