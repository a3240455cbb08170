// The Wi-Fi monitor on NetworkManager that restarts (with its devices at the same and at new
// object paths), goes away and comes after the monitor. The kernel's view stands in while the
// daemon is gone; each change of source is silent. The monitor's delays run in virtual time.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <memory>

#include "monitors/WiFiMonitor.h"
#include "platform/MonitorSettings.h"
#include "platform/linux/MockedSystemBus.h"
#include "platform/linux/network/DaemonOrKernelNetworkPath.h"
#include "platform/linux/network/NetworkManagerPath.h"
#include "platform/linux/network/SocketTcpProbe.h"
#include "support/VirtualQueue.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;
using namespace test;

// The kernel's view: reports what the test sets, the first time fresh.
class KernelPath final : public NetworkPath {
  public:
    void start(std::function<void(PathUpdate)> onUpdate) override {
        onUpdate_ = std::move(onUpdate);
        onUpdate_({connected, true});
    }
    void cancel() override { onUpdate_ = nullptr; }
    bool running() const { return static_cast<bool>(onUpdate_); }

    bool connected = false;

  private:
    std::function<void(PathUpdate)> onUpdate_;
};

class NetworkManagerRestart : public MockedSystemBus {
  protected:
    NetworkManagerRestart() { settings.store.wifiLatencySoundEnabled.set(false); }

    void build(bool daemonFirst) {
        auto stand = std::make_unique<KernelPath>();
        kernel = stand.get();
        path = std::make_unique<DaemonOrKernelNetworkPath>(
            log, *bus, networkManager, std::make_unique<NetworkManagerPath>(log, *bus),
            std::move(stand), daemonFirst);
        monitor =
            std::make_unique<WiFiMonitor>(settings.store, settings.player, *path, probe, queue);
    }
    // The daemon back on the bus, and found by the path before it has devices.
    void startNetworkManager() {
        startMock("networkmanager", networkManager);
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(runQtLoopUntil([&] { return path && path->onDaemon(); }));
    }
    void stopNetworkManager() {
        stopMock(networkManager);
        ASSERT_TRUE(runQtLoopUntil([&] { return kernel->running(); }));
    }
    QString addWifi(const char* name, int state) {
        auto reply = call(networkManager, managerPath, mockInterface, "AddWiFiDevice",
                          {QString(name), QString("wlan0"), state});
        return reply.arguments().value(0).toString();
    }
    void activate(const QString& device) {
        call(networkManager, managerPath, mockInterface, "SetDeviceActive", {device, "/"});
    }
    void disconnect(const QString& device) {
        call(networkManager, managerPath, mockInterface, "SetDeviceDisconnected", {device});
    }
    // Lets the updates arrive, then the settling delay pass.
    void settle() {
        runQtLoopUntil(
            [&] {
                queue.runPending();
                return false;
            },
            300ms);
        queue.advance(WiFiMonitor::settlingDelay);
    }
    std::vector<std::string> heard() const { return settings.player.keys(); }

    MonitorSettings settings;
    VirtualQueue queue;
    SocketTcpProbe probe{"127.0.0.1", 9};  // never used: the latency sound is off
    KernelPath* kernel = nullptr;
    std::unique_ptr<DaemonOrKernelNetworkPath> path;
    std::unique_ptr<WiFiMonitor> monitor;
};

TEST_F(NetworkManagerRestart, FollowsRestartsAtTheSameAndAtNewPaths) {
    startMock("networkmanager", networkManager);
    if (IsSkipped()) return;
    addWifi("mock_WiFi1", 100);
    build(true);
    monitor->start();
    settle();
    ASSERT_TRUE(monitor->wasConnected());

    // Gone: the kernel sees no usable Wi-Fi, which is no drop.
    ASSERT_NO_FATAL_FAILURE(stopNetworkManager());
    settle();
    EXPECT_FALSE(monitor->wasConnected());
    EXPECT_TRUE(heard().empty());

    // Back with the device at the same path.
    ASSERT_NO_FATAL_FAILURE(startNetworkManager());
    EXPECT_FALSE(kernel->running());
    auto same = addWifi("mock_WiFi1", 30);
    settle();
    activate(same);
    settle();
    disconnect(same);
    settle();
    EXPECT_EQ(heard(), (std::vector<std::string>{"wifi_connect", "wifi_drop"}));

    // Restarted, its device at a new path and already connected when the path finds it: the
    // state found is no news; what it reports next is.
    ASSERT_NO_FATAL_FAILURE(stopNetworkManager());
    startMock("networkmanager", networkManager);
    auto renamed = addWifi("mock_WiFi7", 100);  // before the path hears of the new daemon
    ASSERT_TRUE(runQtLoopUntil([&] { return path->onDaemon(); }));
    settle();
    EXPECT_EQ(heard().size(), 2u);
    disconnect(renamed);
    settle();
    activate(renamed);
    settle();
    EXPECT_EQ(heard(),
              (std::vector<std::string>{"wifi_connect", "wifi_drop", "wifi_drop", "wifi_connect"}));
    monitor->stop();
}

TEST_F(NetworkManagerRestart, MovesToADaemonThatStartsLater) {
    startMock("networkmanager", networkManager);  // only for the bus
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(stopMock(networkManager));
    kernel = nullptr;
    build(false);
    kernel->connected = true;
    monitor->start();
    settle();
    EXPECT_TRUE(monitor->wasConnected());

    ASSERT_NO_FATAL_FAILURE(startNetworkManager());
    EXPECT_FALSE(kernel->running());
    auto wifi = addWifi("mock_WiFi1", 30);
    settle();
    EXPECT_TRUE(heard().empty()) << "the daemon's first view is no drop";
    activate(wifi);
    settle();
    EXPECT_EQ(heard(), std::vector<std::string>{"wifi_connect"});
    monitor->stop();
}

}  // namespace
}  // namespace bellwick
