#include "platform/linux/power/DaemonOrKernelPowerSources.h"

namespace bellwick {

DaemonOrKernelPowerSources::DaemonOrKernelPowerSources(Log& log, QDBusConnection bus,
                                                       QString service,
                                                       std::unique_ptr<PowerSources> daemon,
                                                       std::unique_ptr<PowerSources> kernel,
                                                       bool daemonFirst)
    : log_(log),
      watch_(std::move(bus), std::move(service), daemonFirst),
      daemon_(std::move(daemon)),
      kernel_(std::move(kernel)) {}

DaemonOrKernelPowerSources::~DaemonOrKernelPowerSources() { stopNotifications(); }

std::optional<PowerSnapshot> DaemonOrKernelPowerSources::snapshot() { return active().snapshot(); }

bool DaemonOrKernelPowerSources::startNotifications(std::function<void(PowerChange)> onChange) {
    if (onChange_) return true;
    onChange_ = std::move(onChange);
    // Watching first: a daemon that comes or goes while we start is not missed.
    watch_.start([this](bool fromDaemon, bool) {
        // watch_ already names the new side here, so active() could stop the wrong one.
        side(fromDaemon).stopNotifications();
        const bool started = startActive();
        log_.write("Bellwick: power sources now from " +
                   (onDaemon() ? watch_.service().toStdString() : std::string("the kernel")) +
                   (started ? "" : ", which cannot be watched"));
        auto callback = onChange_;
        if (callback) callback(PowerChange::replaced);
    });
    if (!startActive()) {
        // Clears onChange_, or the next call would return early and report success.
        stopNotifications();
        return false;
    }
    return true;
}

void DaemonOrKernelPowerSources::stopNotifications() {
    watch_.stop();
    if (onChange_) active().stopNotifications();
    onChange_ = nullptr;
}

// Starts the side in use; a daemon that cannot be watched leaves it to the kernel.
bool DaemonOrKernelPowerSources::startActive() {
    // The side gets its own copy of the listener, so onChange_ must be set before this runs.
    auto forward = [callback = onChange_](PowerChange change) { callback(change); };
    if (active().startNotifications(forward)) return true;
    if (!onDaemon()) return false;
    // Moves active() to the kernel, so later snapshots and the stop reach the side that runs.
    watch_.fallBack();
    return kernel_->startNotifications(forward);
}

}  // namespace bellwick
