#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/PowerSources.h"

namespace bellwick {

class UdevMonitor;

// Power sources from /sys/class/power_supply, for systems without UPower. Many batteries
// send no uevent when their level moves, hence the slow re-read; a charger edge is followed
// by quick re-reads because the battery's own status lags behind the charger's.
class SysfsPowerSources final : public PowerSources {
  public:
    static constexpr Duration slowReread = std::chrono::seconds(30);
    static constexpr Duration quickReread = std::chrono::seconds(1);
    static constexpr int quickRereads = 5;

    SysfsPowerSources(MainQueue& queue, Log& log,
                      std::filesystem::path root = "/sys/class/power_supply");
    ~SysfsPowerSources() override;
    SysfsPowerSources(const SysfsPowerSources&) = delete;
    SysfsPowerSources& operator=(const SysfsPowerSources&) = delete;

    std::optional<PowerSnapshot> snapshot() override;
    bool startNotifications(std::function<void(PowerChange)> onChange) override;
    void stopNotifications() override;

  private:
    void recheck();

    MainQueue& queue_;
    Log& log_;
    std::filesystem::path root_;
    std::function<void(PowerChange)> onChange_;
    std::unique_ptr<UdevMonitor> monitor_;
    TaskHandle watch_;
    TaskHandle slowTimer_;
    TaskHandle quickTimer_;
    int quickLeft_ = 0;
    std::optional<PowerSnapshot> last_;
};

}  // namespace bellwick
