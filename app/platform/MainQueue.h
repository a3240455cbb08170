#pragma once

#include <functional>
#include <memory>

#include "platform/Time.h"

namespace bellwick {

// One scheduled task, timer or watch. Cancelling twice, or after the task ran, is harmless;
// dropping a handle does not cancel.
class Cancellable {
  public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
};

class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<Cancellable> impl) : impl_(std::move(impl)) {}
    void cancel() {
        if (impl_) impl_->cancel();
    }
    void reset() {
        cancel();
        impl_.reset();
    }
    explicit operator bool() const { return impl_ != nullptr; }

  private:
    std::shared_ptr<Cancellable> impl_;
};

// The main thread's queue: everything in the core runs on it.
class MainQueue {
  public:
    virtual ~MainQueue() = default;

    // Runs the task soon, in order. Safe to call from any thread.
    virtual void post(std::function<void()> task) = 0;

    // Runs the task once after the delay, unless cancelled first. Main thread only.
    virtual TaskHandle postAfter(Duration delay, std::function<void()> task) = 0;

    // Runs the task every interval, the first time one interval from now. Main thread only.
    virtual TaskHandle repeatEvery(Duration interval, std::function<void()> task) = 0;

    // As repeatEvery, but kept to the interval as closely as the platform can, for timers
    // whose ticks are measured against each other. Main thread only.
    virtual TaskHandle repeatPreciselyEvery(Duration interval, std::function<void()> task) {
        return repeatEvery(interval, std::move(task));
    }

    // Runs the task on the main thread whenever the descriptor is readable. Main thread only.
    virtual TaskHandle watchReadable(int fd, std::function<void()> task) = 0;
};

}  // namespace bellwick
