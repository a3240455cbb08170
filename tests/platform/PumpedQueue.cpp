/*
 * Lets poll() on real descriptors decide which of the virtual queue's watchers fire; pump sees
 * only descriptors registered through watchReadable.
 */
#include "PumpedQueue.h"

#include <poll.h>

#include <algorithm>

namespace bellwick::test {

TaskHandle PumpedQueue::watchReadable(int fd, std::function<void()> task) {
    if (std::find(fds_.begin(), fds_.end(), fd) == fds_.end()) fds_.push_back(fd);
    return queue_.watchReadable(fd, std::move(task));
}

bool PumpedQueue::pump(std::chrono::milliseconds limit) {
    std::vector<pollfd> polled;
    for (int fd : fds_) polled.push_back(pollfd{fd, POLLIN, 0});
    // Timeout and poll error alike count as nothing readable; with no descriptors it returns at
    // once.
    if (polled.empty() ||
        ::poll(polled.data(), polled.size(), static_cast<int>(limit.count())) <= 0)
        return false;
    for (const auto& p : polled)
        if (p.revents & POLLIN) queue_.fireReadable(p.fd);
    queue_.runPending();
    return true;
}

}  // namespace bellwick::test
