#pragma once

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/CpuTicks.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NetworkPath.h"
#include "platform/PowerSources.h"
#include "platform/TcpProbe.h"
#include "platform/UsbDevices.h"

namespace bellwick {

// The adapters behind the four system monitors, each the best this machine offers: the
// desktop's daemons on the system bus where they run, the kernel's own interfaces otherwise.
// Build on the main thread, whose Qt loop the queue runs on.
struct LinuxMonitorAdapters {
    LinuxMonitorAdapters(MainQueue& queue, Clock& clock, Log& log, std::string probeHost,
                         int probePort);

    std::unique_ptr<PowerSources> power;
    std::unique_ptr<CpuTicks> cpu;
    std::unique_ptr<NetworkPath> network;
    std::unique_ptr<TcpProbe> probe;
    std::unique_ptr<UsbDevices> usb;
};

}  // namespace bellwick
