#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/WallClock.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// The wall clock in virtual time: it runs with the queue, and the test can also set it, move
// its time zone or let the machine sleep (the wall clock runs on, the queue's clock does not).
class FakeWallClock final : public WallClock {
  public:
    // At the given local time of 1 June 2024 in a zone that many minutes east of UTC.
    FakeWallClock(VirtualQueue& queue, int hour, int minute, int zoneMinutes = 0)
        : queue_(queue), queueStart_(queue.now()), zone_(std::chrono::minutes(zoneMinutes)) {
        start_ = WallTime(std::chrono::seconds(1717200000)) + std::chrono::hours(hour) +
                 std::chrono::minutes(minute) - zone_;
    }

    WallTime now() const override {
        return start_ + std::chrono::duration_cast<WallTime::duration>(queue_.now() - queueStart_) +
               stepped_;
    }
    LocalTime local(WallTime at) const override {
        auto seconds = std::chrono::floor<std::chrono::seconds>(at.time_since_epoch() + zone_);
        auto ofDay = int(((seconds.count() % 86400) + 86400) % 86400);
        return {ofDay / 3600, ofDay / 60 % 60, ofDay % 60};
    }
    TaskHandle wakeAt(WallTime at, std::function<void()> task) override {
        auto wake = std::make_shared<Wake>();
        wake->at = at;
        wake->task = std::move(task);
        wakes_.push_back(wake);
        schedule(*wake);
        return TaskHandle(wake);
    }
    TaskHandle watchChanges(std::function<void()> task) override {
        auto watch = std::make_shared<Wake>();
        watch->task = std::move(task);
        watches_.push_back(watch);
        return TaskHandle(watch);
    }

    // The clock is set: waits due by the new time run, and the watchers hear of it.
    void setLocal(int hour, int minute) {
        auto target = now() - std::chrono::seconds(local(now()).secondOfDay()) +
                      std::chrono::hours(hour) + std::chrono::minutes(minute);
        step(target - now(), true);
    }
    void setZone(int zoneMinutes) {
        zone_ = std::chrono::minutes(zoneMinutes);
        step(WallTime::duration{0}, true);
    }
    // The machine sleeps that long: the wall clock runs on, nobody is told but the waits.
    void sleep(std::chrono::seconds length) { step(length, false); }

    std::size_t pendingWakes() const {
        return std::count_if(wakes_.begin(), wakes_.end(), [](auto& w) { return !w->cancelled; });
    }

  private:
    struct Wake final : Cancellable {
        WallTime at;
        std::function<void()> task;
        TaskHandle queued;
        bool cancelled = false;
        void cancel() override {
            cancelled = true;
            queued.cancel();
        }
    };

    void schedule(Wake& wake) {
        wake.queued.cancel();
        std::weak_ptr<Wake> weak;
        for (auto& w : wakes_)
            if (w.get() == &wake) weak = w;
        wake.queued = queue_.postAfter(
            std::chrono::duration_cast<Duration>(std::max(wake.at - now(), WallTime::duration{0})),
            [this, weak] {
                auto w = weak.lock();
                if (!w || w->cancelled) return;
                w->cancelled = true;
                std::erase(wakes_, w);
                w->task();
            });
    }
    void step(WallTime::duration by, bool tell) {
        stepped_ += by;
        for (auto& w : std::vector(wakes_))
            if (!w->cancelled) schedule(*w);
        if (tell)
            for (auto& w : std::vector(watches_))
                if (!w->cancelled) w->task();
        queue_.runPending();
    }

    VirtualQueue& queue_;
    TimePoint queueStart_;
    WallTime start_;
    WallTime::duration stepped_{0};
    std::chrono::minutes zone_;
    std::vector<std::shared_ptr<Wake>> wakes_;
    std::vector<std::shared_ptr<Wake>> watches_;
};

}  // namespace bellwick::test
