#pragma once

#include <QDBusConnection>
#include <QString>
#include <map>
#include <memory>

#include "platform/Log.h"
#include "platform/NetworkPath.h"

namespace bellwick {

class DBusSignalRelay;

// The Wi-Fi path as NetworkManager sees it: connected while any Wi-Fi device is activated.
// Runs on the thread of the Qt loop that owns the bus connection.
class NetworkManagerPath final : public NetworkPath {
  public:
    explicit NetworkManagerPath(Log& log, QDBusConnection bus = QDBusConnection::systemBus());
    ~NetworkManagerPath() override;

    static inline const QString service = QStringLiteral("org.freedesktop.NetworkManager");

    static bool available(const QDBusConnection& bus);

    void start(std::function<void(PathUpdate)> onUpdate) override;
    void cancel() override;

  private:
    void addDevice(const QString& path);
    void report(bool always);

    Log& log_;
    QDBusConnection bus_;
    std::function<void(PathUpdate)> onUpdate_;
    std::unique_ptr<DBusSignalRelay> relay_;
    std::map<QString, unsigned> wifiStates_;  // Wi-Fi devices only, by object path
    std::optional<bool> reported_;
};

}  // namespace bellwick
