#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "platform/Log.h"
#include "platform/PowerSources.h"

namespace bellwick {

class DBusSignalRelay;

// Power sources as UPower's display device shows them: the machine's battery (or the sum of
// its batteries) and whether the daemon says it runs on battery.
class UPowerPowerSources final : public PowerSources {
  public:
    explicit UPowerPowerSources(Log& log, QDBusConnection bus = QDBusConnection::systemBus());
    ~UPowerPowerSources() override;

    static inline const QString service = QStringLiteral("org.freedesktop.UPower");

    // Whether UPower runs on the bus, or would be started by it.
    static bool available(const QDBusConnection& bus);

    std::optional<PowerSnapshot> snapshot() override;
    bool startNotifications(std::function<void(PowerChange)> onChange) override;
    void stopNotifications() override;

  private:
    Log& log_;
    QDBusConnection bus_;
    std::function<void(PowerChange)> onChange_;
    std::unique_ptr<DBusSignalRelay> relay_;
};

}  // namespace bellwick
