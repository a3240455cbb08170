#pragma once

#include <memory>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/UsbDevices.h"

namespace bellwick {

class UdevMonitor;

// USB devices arriving and leaving, from a udev monitor on the main loop. The events of one
// burst (a hub and the devices behind it) come out as one batch per direction.
class UdevUsbDevices final : public UsbDevices {
  public:
    static constexpr Duration quietWindow = std::chrono::milliseconds(100);
    // A burst that never goes quiet is still reported, this long after its first event.
    static constexpr Duration longestBurst = std::chrono::seconds(1);

    UdevUsbDevices(MainQueue& queue, Clock& clock, Log& log);
    ~UdevUsbDevices() override;
    UdevUsbDevices(const UdevUsbDevices&) = delete;
    UdevUsbDevices& operator=(const UdevUsbDevices&) = delete;

    bool start(std::function<void(UsbBatch)> onBatch) override;
    void stop() override;

  private:
    void drain();
    void flush();

    MainQueue& queue_;
    Clock& clock_;
    Log& log_;
    std::function<void(UsbBatch)> onBatch_;
    std::unique_ptr<UdevMonitor> monitor_;
    TaskHandle watch_;
    TaskHandle flushTask_;
    TimePoint burstStart_{};
    int added_ = 0;
    int removed_ = 0;
    bool removedFirst_ = false;
};

}  // namespace bellwick
