#include "platform/linux/LinuxMonitorAdapters.h"

#include "platform/linux/cpu/ProcStatCpuTicks.h"
#include "platform/linux/network/NetlinkNetworkPath.h"
#include "platform/linux/network/NetworkManagerPath.h"
#include "platform/linux/network/SocketTcpProbe.h"
#include "platform/linux/power/SysfsPowerSources.h"
#include "platform/linux/power/UPowerPowerSources.h"
#include "platform/linux/usb/UdevUsbDevices.h"

namespace bellwick {

LinuxMonitorAdapters::LinuxMonitorAdapters(MainQueue& queue, Clock& clock, Log& log,
                                           std::string probeHost, int probePort) {
    auto bus = QDBusConnection::systemBus();
    if (UPowerPowerSources::available(bus))
        power = std::make_unique<UPowerPowerSources>(log, bus);
    else
        power = std::make_unique<SysfsPowerSources>(queue, log);
    cpu = std::make_unique<ProcStatCpuTicks>("/proc/stat", &log);
    if (NetworkManagerPath::available(bus))
        network = std::make_unique<NetworkManagerPath>(log, bus);
    else
        network = std::make_unique<NetlinkNetworkPath>(queue, log);
    probe = std::make_unique<SocketTcpProbe>(std::move(probeHost), probePort);
    usb = std::make_unique<UdevUsbDevices>(queue, clock, log);
}

}  // namespace bellwick
