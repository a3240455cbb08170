#include "platform/linux/time/LinuxWallClock.h"

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace bellwick {
namespace {

timespec toTimespec(WallTime at) {
    const auto since = at.time_since_epoch();
    const auto whole = std::chrono::floor<std::chrono::seconds>(since);
    timespec t{};
    t.tv_sec = static_cast<time_t>(whole.count());
    t.tv_nsec = static_cast<long>(std::chrono::nanoseconds(since - whole).count());
    return t;
}

// A wait: its timer closes once it has run or is cancelled.
struct Wait final : Cancellable {
    int fd = -1;
    TaskHandle watch;
    void cancel() override {
        watch.cancel();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~Wait() override { cancel(); }
};

}  // namespace

struct LinuxWallClock::Watch final : Cancellable {
    std::function<void()> task;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
};

LinuxWallClock::LinuxWallClock(MainQueue& mainQueue, std::filesystem::path zoneLink)
    : mainQueue_(mainQueue), zoneLink_(std::move(zoneLink)) {}

LinuxWallClock::~LinuxWallClock() {
    stepHandle_.cancel();
    zoneHandle_.cancel();
    if (stepTimer_ >= 0) ::close(stepTimer_);
    if (zoneWatch_ >= 0) ::close(zoneWatch_);
}

WallTime LinuxWallClock::now() const { return std::chrono::system_clock::now(); }

LocalTime LinuxWallClock::local(WallTime at) const {
    // Without TZ in the environment the C library looks at the zone's link again here, so a
    // zone set since shows at once.
    ::tzset();
    const time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
    tm parts{};
    if (!::localtime_r(&seconds, &parts)) return {};
    return {parts.tm_hour, parts.tm_min, parts.tm_sec};
}

TaskHandle LinuxWallClock::wakeAt(WallTime at, std::function<void()> task) {
    auto wait = std::make_shared<Wait>();
    wait->fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wait->fd < 0) {
        // No timer to be had: the wait runs once the event loop gets to it.
        mainQueue_.post(std::move(task));
        return TaskHandle(wait);
    }
    itimerspec when{};
    when.it_value = toTimespec(at);
    // Zero would disarm it: a time already past is a nanosecond after the epoch.
    if (when.it_value.tv_sec <= 0) when.it_value = {0, 1};
    ::timerfd_settime(wait->fd, TFD_TIMER_ABSTIME, &when, nullptr);
    std::weak_ptr<Wait> weak = wait;
    wait->watch = mainQueue_.watchReadable(wait->fd, [weak, task = std::move(task)] {
        auto w = weak.lock();
        if (!w || w->fd < 0) return;
        std::uint64_t expirations = 0;
        if (::read(w->fd, &expirations, sizeof expirations) != sizeof expirations) return;
        w->cancel();
        task();
    });
    return TaskHandle(wait);
}

TaskHandle LinuxWallClock::watchChanges(std::function<void()> task) {
    startWatching();
    auto watch = std::make_shared<Watch>();
    watch->task = std::move(task);
    watches_.push_back(watch);
    return TaskHandle(watch);
}

void LinuxWallClock::startWatching() {
    if (stepTimer_ < 0) {
        stepTimer_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (stepTimer_ >= 0) {
            clockFired();  // arms it
            stepHandle_ = mainQueue_.watchReadable(stepTimer_, [this] { clockFired(); });
        }
    }
    if (zoneWatch_ < 0) {
        zoneWatch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The link is replaced, not written: watch the folder that holds it.
        if (zoneWatch_ >= 0 &&
            ::inotify_add_watch(zoneWatch_, zoneLink_.parent_path().c_str(),
                                IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE) >= 0)
            zoneHandle_ = mainQueue_.watchReadable(zoneWatch_, [this] { zoneFired(); });
    }
}

// The timer waits for the far future and is cancelled by every step of the clock; reading it
// then fails with ECANCELED, and it is armed again.
void LinuxWallClock::clockFired() {
    std::uint64_t expirations = 0;
    const bool stepped =
        ::read(stepTimer_, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
    itimerspec far{};
    far.it_value.tv_sec = 4102444800;  // 2100
    ::timerfd_settime(stepTimer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
    if (stepped) tell();
}

void LinuxWallClock::zoneFired() {
    alignas(inotify_event) char buffer[4096];
    bool zone = false;
    for (;;) {
        const ssize_t n = ::read(zoneWatch_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len && zoneLink_.filename() == event->name) zone = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (zone) tell();
}

void LinuxWallClock::tell() {
    std::erase_if(watches_, [](const auto& w) { return w->cancelled; });
    for (const auto& watch : std::vector(watches_))
        if (!watch->cancelled) watch->task();
}

}  // namespace bellwick
