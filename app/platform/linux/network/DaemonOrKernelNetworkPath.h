#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "platform/Log.h"
#include "platform/NetworkPath.h"

class QDBusServiceWatcher;

namespace bellwick {

// The Wi-Fi path from a daemon on the system bus while it runs, from the kernel otherwise.
// The daemon's name is watched: a new owner (a restart, or a daemon that came after us) is
// moved to and its devices read afresh, and when the name goes the kernel takes over. The
// first report after each move is fresh. Main thread only.
class DaemonOrKernelNetworkPath final : public NetworkPath {
  public:
    DaemonOrKernelNetworkPath(Log& log, QDBusConnection bus, QString service,
                              std::unique_ptr<NetworkPath> daemon,
                              std::unique_ptr<NetworkPath> kernel, bool daemonFirst);
    ~DaemonOrKernelNetworkPath() override;

    void start(std::function<void(PathUpdate)> onUpdate) override;
    void cancel() override;

    bool onDaemon() const { return onDaemon_; }

  private:
    void ownerChanged(const QString& newOwner);
    NetworkPath& active() { return onDaemon_ ? *daemon_ : *kernel_; }

    Log& log_;
    QDBusConnection bus_;
    QString service_;
    std::unique_ptr<NetworkPath> daemon_;
    std::unique_ptr<NetworkPath> kernel_;
    bool onDaemon_;
    std::function<void(PathUpdate)> onUpdate_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace bellwick
