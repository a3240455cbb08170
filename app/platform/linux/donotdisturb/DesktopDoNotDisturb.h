#pragma once

#include <QDBusConnection>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/linux/donotdisturb/DoNotDisturbSource.h"

namespace bellwick {

// Do Not Disturb from whichever source the desktop has: the notification service's Inhibited
// property on any desktop, GNOME's show-banners on GNOME and its kin, xfce4-notifyd's setting
// on Xfce. On when any source says on. When none can be read the state is unknown, and the log
// says once why. Main thread only.
class DesktopDoNotDisturb final : public DoNotDisturbSource {
  public:
    // `desktops` is XDG_CURRENT_DESKTOP: names separated by colons.
    DesktopDoNotDisturb(Log& log, const QDBusConnection& bus, const std::string& desktops);
    ~DesktopDoNotDisturb() override;
    DesktopDoNotDisturb(const DesktopDoNotDisturb&) = delete;
    DesktopDoNotDisturb& operator=(const DesktopDoNotDisturb&) = delete;

  private:
    void combine();

    Log& log_;
    std::vector<std::unique_ptr<DoNotDisturbSource>> sources_;
    std::vector<TaskHandle> watches_;
    bool toldUnreadable_ = false;
};

}  // namespace bellwick
