#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/linux/threads/ThreadSafety.h"

namespace bellwick {

// std::mutex as the thread-safety analysis sees it; taken through MutexLock.
class BW_CAPABILITY("mutex") Mutex {
  public:
    void lock() BW_ACQUIRE() { mutex_.lock(); }
    void unlock() BW_RELEASE() { mutex_.unlock(); }

  private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds the mutex for its scope; may let go and take it again inside, and waits on a
// condition with it (the wait lets go and takes it back, so the analysis counts it held).
class BW_SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) BW_ACQUIRE(mutex) BW_NO_THREAD_SAFETY_ANALYSIS
        : lock_(mutex.mutex_) {}
    ~MutexLock() BW_RELEASE() BW_NO_THREAD_SAFETY_ANALYSIS {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void unlock() BW_RELEASE() BW_NO_THREAD_SAFETY_ANALYSIS { lock_.unlock(); }
    void lock() BW_ACQUIRE() BW_NO_THREAD_SAFETY_ANALYSIS { lock_.lock(); }

    void wait(std::condition_variable& condition) { condition.wait(lock_); }
    template <typename Clock, typename Duration>
    std::cv_status waitUntil(std::condition_variable& condition,
                             std::chrono::time_point<Clock, Duration> due) {
        return condition.wait_until(lock_, due);
    }
    template <typename Rep, typename Period>
    std::cv_status waitFor(std::condition_variable& condition,
                           std::chrono::duration<Rep, Period> time) {
        return condition.wait_for(lock_, time);
    }

  private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace bellwick
