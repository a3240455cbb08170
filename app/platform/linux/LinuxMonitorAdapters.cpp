/*
 * Builds the Linux sources of power, CPU, network, probe and USB readings in one constructor.
 * Power and network each get a pair, a client of a bus daemon and a kernel reader, both owned by a
 * wrapper that picks between them; the others have a single source.
 */
#include "platform/linux/LinuxMonitorAdapters.h"

#include "platform/linux/cpu/ProcStatCpuTicks.h"
#include "platform/linux/network/DaemonOrKernelNetworkPath.h"
#include "platform/linux/network/NetlinkNetworkPath.h"
#include "platform/linux/network/NetworkManagerPath.h"
#include "platform/linux/network/SocketTcpProbe.h"
#include "platform/linux/power/DaemonOrKernelPowerSources.h"
#include "platform/linux/power/SysfsPowerSources.h"
#include "platform/linux/power/UPowerPowerSources.h"
#include "platform/linux/usb/UdevUsbDevices.h"

namespace bellwick {

LinuxMonitorAdapters::LinuxMonitorAdapters(MainQueue& queue, Clock& clock, Log& log,
                                           std::string probeHost, int probePort) {
    // The daemons may restart, or start after us: each side is kept, and the one in use follows
    // the daemon's name on the bus.
    auto bus = QDBusConnection::systemBus();
    // Availability is asked here only for the starting choice; both sides are built either way.
    power = std::make_unique<DaemonOrKernelPowerSources>(
        log, bus, UPowerPowerSources::service, std::make_unique<UPowerPowerSources>(log, bus),
        std::make_unique<SysfsPowerSources>(queue, log), UPowerPowerSources::available(bus));
    cpu = std::make_unique<ProcStatCpuTicks>("/proc/stat", &log);
    network = std::make_unique<DaemonOrKernelNetworkPath>(
        log, bus, NetworkManagerPath::service, std::make_unique<NetworkManagerPath>(log, bus),
        std::make_unique<NetlinkNetworkPath>(queue, log), NetworkManagerPath::available(bus));
    probe = std::make_unique<SocketTcpProbe>(std::move(probeHost), probePort);
    // The adapter holds queue, clock and log by reference, so they must outlive this struct.
    usb = std::make_unique<UdevUsbDevices>(queue, clock, log);
}

}  // namespace bellwick
