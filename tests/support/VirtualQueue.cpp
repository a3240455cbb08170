/*
 * Runs scheduled work on a clock that moves only when the test advances it. Tasks wait in a map
 * ordered by due time and then by sequence number, so those due at the same instant run in the
 * order they were scheduled. One step, runNextDue, takes them out, and the calls that run
 * scheduled tasks all go through it. The mutex guards the maps, clock and counters, but is
 * released before a task runs, so a task may schedule more work.
 */
#include "support/VirtualQueue.h"

namespace bellwick::test {

// Cancelling only sets a flag: the entry stays in the map until its time comes and is then dropped
// without running.
struct VirtualQueue::Entry final : Cancellable {
    std::function<void()> task;
    Duration interval{0};  // repeating when positive
    bool cancelled = false;
    void cancel() override { cancelled = true; }
};

VirtualQueue::VirtualQueue() : start_(TimePoint{} + std::chrono::hours(1000)), now_(start_) {}

VirtualQueue::~VirtualQueue() = default;

TimePoint VirtualQueue::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualQueue::post(std::function<void()> task) {
    auto entry = std::make_shared<Entry>();
    entry->task = std::move(task);
    {
        std::lock_guard lock(mutex_);
        tasks_.emplace(std::make_pair(now_, sequence_++), entry);
        ++postCount_;
    }
    posted_.notify_all();
}

TaskHandle VirtualQueue::postAfter(Duration delay, std::function<void()> task) {
    auto entry = std::make_shared<Entry>();
    entry->task = std::move(task);
    std::lock_guard lock(mutex_);
    // A negative delay counts as zero, so the task is never keyed before the present.
    tasks_.emplace(std::make_pair(now_ + std::max(delay, Duration{0}), sequence_++), entry);
    return TaskHandle(entry);
}

TaskHandle VirtualQueue::repeatEvery(Duration interval, std::function<void()> task) {
    auto entry = std::make_shared<Entry>();
    entry->task = std::move(task);
    // At least 1 ms, since a zero interval would mark the entry as not repeating.
    entry->interval = std::max(interval, Duration{std::chrono::milliseconds(1)});
    std::lock_guard lock(mutex_);
    tasks_.emplace(std::make_pair(now_ + entry->interval, sequence_++), entry);
    return TaskHandle(entry);
}

TaskHandle VirtualQueue::watchReadable(int fd, std::function<void()> task) {
    auto entry = std::make_shared<Entry>();
    entry->task = std::move(task);
    std::lock_guard lock(mutex_);
    // One watcher per descriptor: a later one replaces the earlier.
    watchers_[fd] = entry;
    return TaskHandle(entry);
}

void VirtualQueue::fireReadable(int fd) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        auto it = watchers_.find(fd);
        if (it == watchers_.end()) return;
        entry = it->second;
    }
    if (!entry->cancelled) entry->task();
}

bool VirtualQueue::runNextDue(TimePoint limit) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        while (!tasks_.empty()) {
            auto it = tasks_.begin();
            if (it->first.first > limit) return false;
            entry = it->second;
            // The clock steps to the due time before the task runs, so the task sees that time in
            // now().
            if (it->first.first > now_) now_ = it->first.first;
            tasks_.erase(it);
            if (entry->cancelled) {
                entry.reset();
                continue;
            }
            // Queued again before it runs. With an interval of 3 ms, advance(10 ms) runs it at 3,
            // 6 and 9, and leaves the next at 12.
            if (entry->interval > Duration{0})
                tasks_.emplace(std::make_pair(now_ + entry->interval, sequence_++), entry);
            break;
        }
    }
    if (!entry) return false;
    entry->task();
    return true;
}

void VirtualQueue::runPending() {
    // Work that a task posts meanwhile is keyed at this same instant and so runs in this call too.
    TimePoint limit = now();
    while (runNextDue(limit)) {
    }
}

void VirtualQueue::advance(Duration by) {
    TimePoint limit = now() + by;
    while (runNextDue(limit)) {
    }
    std::lock_guard lock(mutex_);
    // The last task may have been due earlier than the limit, so the clock is moved the rest of
    // the way.
    now_ = limit;
}

bool VirtualQueue::waitForPost(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(mutex_);
        auto seen = postCount_;
        // Work already due needs no wait; otherwise only post() ends it, as delayed tasks do not
        // raise the count.
        bool due = !tasks_.empty() && tasks_.begin()->first.first <= now_;
        if (!due && !posted_.wait_for(lock, limit, [&] { return postCount_ != seen; }))
            return false;
    }
    runPending();
    return true;
}

bool VirtualQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Short waits in real time, so the condition is looked at again even when nothing is
        // posted.
        waitForPost(std::chrono::milliseconds(10));
    }
    return true;
}

std::size_t VirtualQueue::scheduledCount() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& [when, entry] : tasks_)
        if (!entry->cancelled) ++n;
    return n;
}

}  // namespace bellwick::test
