/*
 * Counts USB devices added and removed as udev reports them and hands the totals on in batches.
 * drain() empties the monitor and pushes the flush back whenever it counted something, up to a
 * limit per burst; flush() then delivers at most one batch per direction, starting with the
 * direction that opened the burst.
 */
#include "platform/linux/UdevUsbDevices.h"

#include <libudev.h>

#include <cstring>

namespace bellwick {

UdevUsbDevices::UdevUsbDevices(MainQueue& queue, Clock& clock, Log& log)
    : queue_(queue), clock_(clock), log_(log) {}

UdevUsbDevices::~UdevUsbDevices() { stop(); }

bool UdevUsbDevices::start(std::function<void(UsbBatch)> onBatch) {
    if (monitor_) return true;
    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // Subscribing before anything is read means devices present now never show up as
    // events, and nothing that arrives from here on is missed.
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        log_.write("Bellwick: USB devices cannot be watched (no udev monitor)");
        stop();
        return false;
    }
    onBatch_ = std::move(onBatch);
    watch_ = queue_.watchReadable(udev_monitor_get_fd(monitor_), [this] { drain(); });
    return true;
}

void UdevUsbDevices::stop() {
    // The watch goes first, since its descriptor belongs to the monitor released below and drain()
    // reads that monitor.
    watch_.reset();
    flushTask_.reset();
    added_ = removed_ = 0;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
    monitor_ = nullptr;
    udev_ = nullptr;
    onBatch_ = nullptr;
}

void UdevUsbDevices::drain() {
    bool counted = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        // Drivers binding and unbinding, and attribute changes, are not plugs.
        const char* action = udev_device_get_action(device);
        if (action && std::strcmp(action, "add") == 0) {
            if (added_ == 0 && removed_ == 0) removedFirst_ = false;
            ++added_;
            counted = true;
        } else if (action && std::strcmp(action, "remove") == 0) {
            if (added_ == 0 && removed_ == 0) removedFirst_ = true;
            ++removed_;
            counted = true;
        }
        udev_device_unref(device);
    }
    if (!counted) return;
    auto now = clock_.now();
    // An empty handle means no burst is pending, so this must be tested before the reset below.
    if (!flushTask_) burstStart_ = now;
    flushTask_.reset();
    // Waits for quiet, but not past the burst's limit: with a quiet window of 1 s and a limit of 3
    // s, an event 2.5 s in leaves 0.5 s.
    auto wait = std::min(quietWindow, std::max(Duration{0}, burstStart_ + longestBurst - now));
    flushTask_ = queue_.postAfter(wait, [this] { flush(); });
}

void UdevUsbDevices::flush() {
    flushTask_ = TaskHandle();
    UsbBatch plug{true, added_};
    UsbBatch unplug{false, removed_};
    bool unplugFirst = removedFirst_;
    added_ = removed_ = 0;
    // A copy, so the function survives a callback that calls stop(), which clears onBatch_.
    auto callback = onBatch_;
    if (!callback) return;
    if (unplugFirst) std::swap(plug, unplug);
    if (plug.count > 0) callback(plug);
    if (unplug.count > 0) callback(unplug);
}

}  // namespace bellwick
