#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "platform/Log.h"
#include "platform/NetworkPath.h"
#include "platform/linux/session/DaemonNameWatch.h"

namespace bellwick {

// The Wi-Fi path from a daemon on the system bus while it runs, from the kernel otherwise,
// following the daemon's name (DaemonNameWatch). Each move restarts the side now in use,
// whose first report is fresh: a restarted daemon's devices are read afresh. Main thread only.
class DaemonOrKernelNetworkPath final : public NetworkPath {
  public:
    DaemonOrKernelNetworkPath(Log& log, QDBusConnection bus, QString service,
                              std::unique_ptr<NetworkPath> daemon,
                              std::unique_ptr<NetworkPath> kernel, bool daemonFirst);
    ~DaemonOrKernelNetworkPath() override;

    void start(std::function<void(PathUpdate)> onUpdate) override;
    void cancel() override;

    bool onDaemon() const { return watch_.onDaemon(); }

  private:
    NetworkPath& side(bool daemon) { return daemon ? *daemon_ : *kernel_; }

    Log& log_;
    DaemonNameWatch watch_;
    std::unique_ptr<NetworkPath> daemon_;
    std::unique_ptr<NetworkPath> kernel_;
    std::function<void(PathUpdate)> onUpdate_;
};

}  // namespace bellwick
