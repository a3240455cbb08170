#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/WallClock.h"

namespace bellwick {

// The system's real-time clock and the C library's local time. A wait is a real-time timer
// at its absolute time, which the kernel fires late after a sleep and at once after a step
// past it; steps of the clock come from a timer that the kernel cancels when the clock is set,
// and zone changes from the folder that holds the zone's link.
class LinuxWallClock final : public WallClock {
  public:
    explicit LinuxWallClock(MainQueue& mainQueue,
                            std::filesystem::path zoneLink = "/etc/localtime");
    ~LinuxWallClock() override;
    LinuxWallClock(const LinuxWallClock&) = delete;
    LinuxWallClock& operator=(const LinuxWallClock&) = delete;

    WallTime now() const override;
    LocalTime local(WallTime at) const override;
    TaskHandle wakeAt(WallTime at, std::function<void()> task) override;
    TaskHandle watchChanges(std::function<void()> task) override;

  private:
    struct Watch;
    void startWatching();
    void clockFired();
    void zoneFired();
    void tell();

    MainQueue& mainQueue_;
    std::filesystem::path zoneLink_;
    int stepTimer_ = -1;
    int zoneWatch_ = -1;
    TaskHandle stepHandle_;
    TaskHandle zoneHandle_;
    std::vector<std::shared_ptr<Watch>> watches_;
};

}  // namespace bellwick
