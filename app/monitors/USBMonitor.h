#pragma once

#include <memory>
#include <optional>

#include "platform/Clock.h"
#include "platform/UsbDevices.h"
#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {

// One plug or unplug sound per batch of USB device events, debounced per direction. Main
// thread only.
class USBMonitor {
  public:
    static constexpr Duration debounceInterval = std::chrono::seconds(2);

    USBMonitor(SettingsStore& store, SoundRequests& soundPlayer, UsbDevices& devices, Clock& clock);
    ~USBMonitor();
    USBMonitor(const USBMonitor&) = delete;
    USBMonitor& operator=(const USBMonitor&) = delete;

    // Does nothing while registered or once stopped; silent when the watch cannot be set up.
    void start();
    void stop();
    void handleDevices(const UsbBatch& batch);

    bool isRegistered() const { return registered_; }
    // Absent: the distant past.
    const std::optional<TimePoint>& lastPlugTime() const { return lastPlugTime_; }
    const std::optional<TimePoint>& lastUnplugTime() const { return lastUnplugTime_; }

  private:
    SettingsStore& store_;
    SoundRequests& soundPlayer_;
    UsbDevices& devices_;
    Clock& clock_;
    const TriggerRow& plugRow_;
    const TriggerRow& unplugRow_;
    std::optional<TimePoint> lastPlugTime_;
    std::optional<TimePoint> lastUnplugTime_;
    bool registered_ = false;
    bool stopped_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bellwick
