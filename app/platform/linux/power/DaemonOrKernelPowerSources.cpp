#include "platform/linux/power/DaemonOrKernelPowerSources.h"

#include <QDBusServiceWatcher>

namespace bellwick {

DaemonOrKernelPowerSources::DaemonOrKernelPowerSources(Log& log, QDBusConnection bus,
                                                       QString service,
                                                       std::unique_ptr<PowerSources> daemon,
                                                       std::unique_ptr<PowerSources> kernel,
                                                       bool daemonFirst)
    : log_(log),
      bus_(std::move(bus)),
      service_(std::move(service)),
      daemon_(std::move(daemon)),
      kernel_(std::move(kernel)),
      onDaemon_(daemonFirst) {}

DaemonOrKernelPowerSources::~DaemonOrKernelPowerSources() { stopNotifications(); }

std::optional<std::vector<PowerSourceDescription>> DaemonOrKernelPowerSources::snapshot() {
    return active().snapshot();
}

bool DaemonOrKernelPowerSources::startNotifications(std::function<void(PowerChange)> onChange) {
    if (onChange_) return true;
    onChange_ = std::move(onChange);
    // Watching first: a daemon that comes or goes while we start is not missed.
    watcher_ = std::make_unique<QDBusServiceWatcher>(service_, bus_,
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, watcher_.get(),
                     [this](const QString&, const QString&, const QString& newOwner) {
                         ownerChanged(newOwner);
                     });
    if (!startActive()) {
        stopNotifications();
        return false;
    }
    return true;
}

void DaemonOrKernelPowerSources::stopNotifications() {
    watcher_.reset();
    if (onChange_) active().stopNotifications();
    onChange_ = nullptr;
}

// Starts the side in use; a daemon that cannot be watched leaves it to the kernel.
bool DaemonOrKernelPowerSources::startActive() {
    auto forward = [callback = onChange_](PowerChange change) { callback(change); };
    if (active().startNotifications(forward)) return true;
    if (!onDaemon_) return false;
    onDaemon_ = false;
    return kernel_->startNotifications(forward);
}

void DaemonOrKernelPowerSources::ownerChanged(const QString& newOwner) {
    const bool toDaemon = !newOwner.isEmpty();
    // A new owner is a new daemon, even in the daemon's place: its state is read afresh.
    if (!toDaemon && !onDaemon_) return;
    active().stopNotifications();
    onDaemon_ = toDaemon;
    const bool started = startActive();
    log_.write("Bellwick: power sources now from " +
               (onDaemon_ ? service_.toStdString() : std::string("the kernel")) +
               (started ? "" : ", which cannot be watched"));
    auto callback = onChange_;
    if (callback) callback(PowerChange::replaced);
}

}  // namespace bellwick
