/*
 * Counts udev add and remove events and reports them in batches once a burst has settled. The main
 * queue calls drain() when the monitor is readable; drain() updates the counters and moves the
 * pending flush, and flush() hands the totals to the callback and clears them. A pending
 * flushTask_ is also the sign that a burst is under way.
 */
#include "platform/linux/usb/UdevUsbDevices.h"

#include "platform/linux/udev/UdevMonitor.h"

namespace bellwick {

UdevUsbDevices::UdevUsbDevices(MainQueue& queue, Clock& clock, Log& log)
    : queue_(queue), clock_(clock), log_(log) {}

UdevUsbDevices::~UdevUsbDevices() { stop(); }

bool UdevUsbDevices::start(std::function<void(UsbBatch)> onBatch) {
    // A second start keeps the running watch and the first callback; the new callback is ignored
    // until stop() has been called.
    if (monitor_) return true;
    // Subscribing before anything is read means devices present now never show up as
    // events, and nothing that arrives from here on is missed.
    monitor_ = UdevMonitor::open("usb", "usb_device");
    if (!monitor_) {
        log_.write("Bellwick: USB devices cannot be watched (no udev monitor)");
        stop();
        return false;
    }
    onBatch_ = std::move(onBatch);
    watch_ = queue_.watchReadable(monitor_->fd(), [this] { drain(); });
    return true;
}

void UdevUsbDevices::stop() {
    // The watch goes before the monitor, because it waits on a descriptor the monitor owns.
    watch_.reset();
    flushTask_.reset();
    added_ = removed_ = 0;
    monitor_.reset();
    onBatch_ = nullptr;
}

void UdevUsbDevices::drain() {
    bool counted = false;
    monitor_->drain([this, &counted](std::string_view action) {
        // Drivers binding and unbinding, and attribute changes, are not plugs.
        if (action == "add") {
            // With both counters at zero this is the first event of a burst, and it decides which
            // direction is reported first.
            if (added_ == 0 && removed_ == 0) removedFirst_ = false;
            ++added_;
            counted = true;
        } else if (action == "remove") {
            if (added_ == 0 && removed_ == 0) removedFirst_ = true;
            ++removed_;
            counted = true;
        }
    });
    if (!counted) return;
    auto now = clock_.now();
    // The start stays fixed while a flush is pending, so later events extend the wait but not the
    // burst's limit.
    if (!flushTask_) burstStart_ = now;
    flushTask_.reset();
    // Normally 100 ms from the latest event, cut short by the limit: an event 950 ms into the
    // burst waits 50 ms, and one past a full second waits 0.
    auto wait = std::min(quietWindow, std::max(Duration{0}, burstStart_ + longestBurst - now));
    flushTask_ = queue_.postAfter(wait, [this] { flush(); });
}

void UdevUsbDevices::flush() {
    flushTask_ = TaskHandle();
    UsbBatch plug{true, added_};
    UsbBatch unplug{false, removed_};
    bool unplugFirst = removedFirst_;
    // Counters are cleared and the callback copied before it is called, so a stop() made from
    // inside it does not destroy the function that is running.
    added_ = removed_ = 0;
    auto callback = onBatch_;
    if (!callback) return;
    if (unplugFirst) std::swap(plug, unplug);
    if (plug.count > 0) callback(plug);
    if (unplug.count > 0) callback(unplug);
}

}  // namespace bellwick
