#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace bellwick::test {

// The main queue and clock in virtual time: due tasks run in order as the test advances time.
class VirtualQueue final : public MainQueue, public Clock {
  public:
    VirtualQueue();
    ~VirtualQueue() override;

    TimePoint now() const override;

    void post(std::function<void()> task) override;
    TaskHandle postAfter(Duration delay, std::function<void()> task) override;
    TaskHandle repeatEvery(Duration interval, std::function<void()> task) override;
    TaskHandle repeatPreciselyEvery(Duration interval, std::function<void()> task) override {
        ++preciseTimers_;
        return repeatEvery(interval, std::move(task));
    }
    TaskHandle watchReadable(int fd, std::function<void()> task) override;

    // Runs everything due now, including what those tasks post for now.
    void runPending();
    // Moves time forward, running each task at its due time, in order.
    void advance(Duration by);
    void advanceSeconds(double s) { advance(seconds(s)); }
    // Waits (real time, bounded) until a background thread posts, then runs what is due.
    bool waitForPost(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // Runs what background threads post until the condition holds; false after the real-time
    // limit.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // Calls the watcher of a descriptor, as the event loop would when it becomes readable.
    void fireReadable(int fd);

    std::size_t scheduledCount() const;
    // How many repeating timers were asked to keep precisely to their interval.
    std::size_t preciseTimers() const { return preciseTimers_; }
    Duration elapsed() const { return now_ - start_; }

  private:
    struct Entry;
    bool runNextDue(TimePoint limit);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::uint64_t postCount_ = 0;
    TimePoint start_;
    TimePoint now_;
    std::uint64_t sequence_ = 0;
    std::size_t preciseTimers_ = 0;
    std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Entry>> tasks_;
    std::map<int, std::shared_ptr<Entry>> watchers_;
};

}  // namespace bellwick::test
