/*
 * Turns batches of USB events into plug and unplug sounds. The callback registered by start()
 * passes each batch to handleDevices(), which drops empty, switched-off and too-early ones before
 * it requests a sound.
 */
#include "monitors/USBMonitor.h"

namespace bellwick {

USBMonitor::USBMonitor(SettingsStore& store, SoundRequests& soundPlayer, UsbDevices& devices,
                       Clock& clock)
    : store_(store),
      soundPlayer_(soundPlayer),
      devices_(devices),
      clock_(clock),
      plugRow_(trigger("usb_plug")),
      unplugRow_(trigger("usb_unplug")) {}

USBMonitor::~USBMonitor() {
    stop();
    alive_.reset();
}

void USBMonitor::start() {
    if (registered_ || stopped_) return;
    std::weak_ptr<bool> alive = alive_;
    registered_ = devices_.start([this, alive](UsbBatch batch) {
        if (alive.lock()) handleDevices(batch);
    });
}

void USBMonitor::stop() {
    if (registered_) devices_.stop();
    registered_ = false;
    // Set even if start() never ran, so a stopped monitor cannot be started again.
    stopped_ = true;
}

void USBMonitor::handleDevices(const UsbBatch& batch) {
    if (batch.count <= 0) return;
    if (!store_.usbEnabled.get()) return;

    const TimePoint now = clock_.now();
    auto& last = batch.added ? lastPlugTime_ : lastUnplugTime_;
    // Measured from the last accepted event: rejected ones do not move the window.
    if (last && now - *last < debounceInterval) return;
    // Recorded before the row's own switch is checked, so a muted batch also opens the window:
    // after one at 0 s, another at 1.5 s is dropped and one at 2 s passes.
    last = now;

    const TriggerRow& row = batch.added ? plugRow_ : unplugRow_;
    if ((store_.*row.ownSwitch).get()) playTrigger(soundPlayer_, store_, row);
}

}  // namespace bellwick
