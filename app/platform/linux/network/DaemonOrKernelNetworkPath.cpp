/*
 * Passes on path updates from one of two sources, a daemon or the kernel, and swaps them as the
 * daemon's name comes and goes. The name watch holds which side is in use; start() and cancel()
 * ask it instead of keeping a flag of their own.
 */
#include "platform/linux/network/DaemonOrKernelNetworkPath.h"

namespace bellwick {

DaemonOrKernelNetworkPath::DaemonOrKernelNetworkPath(Log& log, QDBusConnection bus, QString service,
                                                     std::unique_ptr<NetworkPath> daemon,
                                                     std::unique_ptr<NetworkPath> kernel,
                                                     bool daemonFirst)
    : log_(log),
      watch_(std::move(bus), std::move(service), daemonFirst),
      daemon_(std::move(daemon)),
      kernel_(std::move(kernel)) {}

DaemonOrKernelNetworkPath::~DaemonOrKernelNetworkPath() { cancel(); }

void DaemonOrKernelNetworkPath::start(std::function<void(PathUpdate)> onUpdate) {
    // A stored callback marks this object as started, so a second start() changes nothing until
    // cancel() clears it.
    if (onUpdate_) return;
    onUpdate_ = std::move(onUpdate);
    // Watching first: a daemon that comes or goes while we start is not missed.
    watch_.start([this](bool fromDaemon, bool toDaemon) {
        // The old side stops before the new one starts, so the two do not report side by side.
        side(fromDaemon).cancel();
        log_.write("Bellwick: Wi-Fi state now from " +
                   (toDaemon ? watch_.service().toStdString() : std::string("the kernel")));
        side(toDaemon).start(onUpdate_);
    });
    side(onDaemon()).start(onUpdate_);
}

void DaemonOrKernelNetworkPath::cancel() {
    // The watch stops first, so that it does not switch sides while the current one is being
    // cancelled.
    watch_.stop();
    if (onUpdate_) side(onDaemon()).cancel();
    onUpdate_ = nullptr;
}

}  // namespace bellwick
