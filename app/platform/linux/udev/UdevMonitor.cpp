/*
 * Wraps a libudev context and its monitor in one owner. open() returns a monitor that is already
 * filtered and receiving, or null, so callers need only wait on fd() and then call drain().
 */
#include "platform/linux/udev/UdevMonitor.h"

#include <libudev.h>

namespace bellwick {

std::unique_ptr<UdevMonitor> UdevMonitor::open(const char* subsystem, const char* devtype) {
    udev* context = udev_new();
    if (!context) return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor) {
        udev_unref(context);
        return nullptr;
    }
    // The wrapper owns both from here, so a failure below releases them too.
    std::unique_ptr<UdevMonitor> opened(new UdevMonitor(context, monitor));
    // The filter is set before receiving starts, so events of other subsystems are not queued.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, subsystem, devtype) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0)
        return nullptr;
    return opened;
}

UdevMonitor::~UdevMonitor() {
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
}

int UdevMonitor::fd() const { return udev_monitor_get_fd(monitor_); }

void UdevMonitor::drain(const std::function<void(std::string_view action)>& visit) {
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        // The action belongs to the device and ends with the unref below, so visit must copy what
        // it wants to keep.
        visit(action ? std::string_view(action) : std::string_view());
        udev_device_unref(device);
    }
}

}  // namespace bellwick
