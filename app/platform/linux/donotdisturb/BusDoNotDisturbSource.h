#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <memory>

#include "platform/linux/donotdisturb/DoNotDisturbSource.h"

class QDBusServiceWatcher;

namespace bellwick {

class DBusSignalRelay;

// A Do Not Disturb switch kept by a service on the session bus: read without blocking when
// watching starts and each time the service changes hands, then followed through its change
// signal.
class BusDoNotDisturbSource : public DoNotDisturbSource {
  public:
    ~BusDoNotDisturbSource() override;
    BusDoNotDisturbSource(const BusDoNotDisturbSource&) = delete;
    BusDoNotDisturbSource& operator=(const BusDoNotDisturbSource&) = delete;

  protected:
    BusDoNotDisturbSource(QDBusConnection bus, QString service);
    // Follows the signal of the service and reads the state for the first time.
    void start(const QString& path, const QString& interface, const QString& member);
    void read();

    virtual QDBusMessage readCall() const = 0;
    virtual void answered(const QDBusMessage& reply) = 0;
    virtual void signalled(const QDBusMessage& signal) = 0;
    // "no notification service on the session bus" for a name without owner, else the error.
    QString failure(const QDBusMessage& error) const;

    QDBusConnection bus_;
    QString service_;

  private:
    std::unique_ptr<QDBusServiceWatcher> owner_;
    std::unique_ptr<DBusSignalRelay> relay_;
    std::unique_ptr<QObject> calls_;  // parent of the pending calls' watchers
    unsigned reads_ = 0;              // only the answer to the last read counts
};

}  // namespace bellwick
