#pragma once

#include "platform/linux/donotdisturb/BusDoNotDisturbSource.h"

namespace bellwick {

// The notification service's Inhibited property (KDE Plasma's, and any other that has it),
// followed through PropertiesChanged. The service is not started for it.
class NotificationsInhibited final : public BusDoNotDisturbSource {
  public:
    explicit NotificationsInhibited(QDBusConnection bus);

  private:
    QDBusMessage readCall() const override;
    void answered(const QDBusMessage& reply) override;
    void signalled(const QDBusMessage& signal) override;
};

}  // namespace bellwick
