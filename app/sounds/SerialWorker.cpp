/*
 * A mutex-guarded queue feeds one thread, which sleeps until a task or the quit flag arrives.
 */
#include "sounds/SerialWorker.h"

namespace bellwick {

// The thread is the last member, so the mutex, queue and flag exist before run() uses them.
SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quitting_ || !tasks_.empty(); });
            if (quitting_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs without the lock, so a task may itself post more tasks.
        task();
    }
}

}  // namespace bellwick
