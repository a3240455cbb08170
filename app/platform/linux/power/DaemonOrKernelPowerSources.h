#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "platform/Log.h"
#include "platform/PowerSources.h"
#include "platform/linux/session/DaemonNameWatch.h"

namespace bellwick {

// Power sources from a daemon on the system bus while it runs, from the kernel otherwise,
// following the daemon's name (DaemonNameWatch). Each move tells the listener the source
// was replaced, so a restarted daemon is read afresh. Main thread only.
class DaemonOrKernelPowerSources final : public PowerSources {
  public:
    DaemonOrKernelPowerSources(Log& log, QDBusConnection bus, QString service,
                               std::unique_ptr<PowerSources> daemon,
                               std::unique_ptr<PowerSources> kernel, bool daemonFirst);
    ~DaemonOrKernelPowerSources() override;

    std::optional<PowerSnapshot> snapshot() override;
    bool startNotifications(std::function<void(PowerChange)> onChange) override;
    void stopNotifications() override;

    bool onDaemon() const { return watch_.onDaemon(); }

  private:
    bool startActive();
    PowerSources& side(bool daemon) { return daemon ? *daemon_ : *kernel_; }
    PowerSources& active() { return side(watch_.onDaemon()); }

    Log& log_;
    DaemonNameWatch watch_;
    std::unique_ptr<PowerSources> daemon_;
    std::unique_ptr<PowerSources> kernel_;
    std::function<void(PowerChange)> onChange_;
};

}  // namespace bellwick
