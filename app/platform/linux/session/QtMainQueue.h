/*
 * Declares a task queue that runs on a Qt event loop, and the clock that goes with it. The private
 * repeat() differs from the two public repeat methods in taking a Qt timer type.
 */
#pragma once

#include <QObject>

#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace bellwick {

// The main queue on the Qt event loop of the thread that creates it.
class QtMainQueue final : public MainQueue {
  public:
    QtMainQueue();
    ~QtMainQueue() override;

    void post(std::function<void()> task) override;
    TaskHandle postAfter(Duration delay, std::function<void()> task) override;
    TaskHandle repeatEvery(Duration interval, std::function<void()> task) override;
    TaskHandle repeatPreciselyEvery(Duration interval, std::function<void()> task) override;
    TaskHandle watchReadable(int fd, std::function<void()> task) override;

  private:
    TaskHandle repeat(Duration interval, Qt::TimerType type, std::function<void()> task);

    // A QObject belongs to the thread that constructs it, and Qt ends the connections and timers
    // tied to it when it is destroyed with the queue.
    QObject context_;
};

class SystemClock final : public Clock {
  public:
    TimePoint now() const override;
};

}  // namespace bellwick
