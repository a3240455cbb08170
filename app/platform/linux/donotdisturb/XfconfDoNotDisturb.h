#pragma once

#include "platform/linux/donotdisturb/BusDoNotDisturbSource.h"

namespace bellwick {

// Xfce's notification daemon keeps its switch in xfconf: channel "xfce4-notifyd", property
// "/do-not-disturb", followed through xfconfd's PropertyChanged and PropertyRemoved.
class XfconfDoNotDisturb final : public BusDoNotDisturbSource {
  public:
    explicit XfconfDoNotDisturb(QDBusConnection bus);

  private:
    QDBusMessage readCall() const override;
    void answered(const QDBusMessage& reply) override;
    void signalled(const QDBusMessage& signal) override;
    bool ours(const QDBusMessage& signal) const;
};

}  // namespace bellwick
