#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "platform/Log.h"
#include "platform/PowerSources.h"

class QDBusServiceWatcher;

namespace bellwick {

// Power sources from a daemon on the system bus while it runs, from the kernel otherwise. The
// daemon's name is watched: a new owner (a restart, or a daemon that came after us) is moved
// to and read afresh, and when the name goes the kernel takes over. Each move tells the
// listener the source was replaced. Main thread only.
class DaemonOrKernelPowerSources final : public PowerSources {
  public:
    DaemonOrKernelPowerSources(Log& log, QDBusConnection bus, QString service,
                               std::unique_ptr<PowerSources> daemon,
                               std::unique_ptr<PowerSources> kernel, bool daemonFirst);
    ~DaemonOrKernelPowerSources() override;

    std::optional<std::vector<PowerSourceDescription>> snapshot() override;
    bool startNotifications(std::function<void(PowerChange)> onChange) override;
    void stopNotifications() override;

    bool onDaemon() const { return onDaemon_; }

  private:
    void ownerChanged(const QString& newOwner);
    bool startActive();
    PowerSources& active() { return onDaemon_ ? *daemon_ : *kernel_; }

    Log& log_;
    QDBusConnection bus_;
    QString service_;
    std::unique_ptr<PowerSources> daemon_;
    std::unique_ptr<PowerSources> kernel_;
    bool onDaemon_;
    std::function<void(PowerChange)> onChange_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace bellwick
