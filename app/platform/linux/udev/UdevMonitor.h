#pragma once

#include <functional>
#include <memory>
#include <string_view>

struct udev;
struct udev_monitor;

namespace bellwick {

// A udev monitor on one subsystem, receiving the events that come after it was opened.
class UdevMonitor {
  public:
    // None when udev offers no monitor (no netlink socket, or not allowed to bind one).
    static std::unique_ptr<UdevMonitor> open(const char* subsystem, const char* devtype);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    // Readable while events are queued.
    int fd() const;
    // Receives every queued event and hands on its action ("add", "remove", "change", ...;
    // empty when the event has none).
    void drain(const std::function<void(std::string_view action)>& visit);

  private:
    UdevMonitor(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}

    udev* udev_;
    udev_monitor* monitor_;
};

}  // namespace bellwick
