// The UPower and NetworkManager adapters against python-dbusmock's fake daemons on a
// private bus that stands in for the system bus.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "MockedSystemBus.h"
#include "monitors/BatteryMonitor.h"
#include "monitors/WiFiMonitor.h"
#include "platform/MonitorSettings.h"
#include "platform/linux/network/NetworkManagerPath.h"
#include "platform/linux/network/SocketTcpProbe.h"
#include "platform/linux/power/UPowerPowerSources.h"
#include "support/BatteryReading.h"
#include "support/CapturingLog.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/VirtualQueue.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;
using namespace test;  // the mocked bus's names and fixture

using test::Battery;
using test::internalBattery;

// Puts dbusmock's upower template on the private bus for each test. The setters write the daemon's
// properties over D-Bus, so the adapter under test learns of them as it would from the real
// daemon.
class UPowerMock : public MockedSystemBus {
  protected:
    void SetUp() override { startMock("upower", upower); }
    void setDisplay(const QString& name, const QVariant& value) {
        setProperty(upower, displayPath, "org.freedesktop.UPower.Device", name, value);
    }
    void setOnBattery(bool on) {
        setProperty(upower, upowerPath, "org.freedesktop.UPower", "OnBattery", on);
    }
};

// Follows one adapter through a machine without a battery, a full battery, changes with and
// without notifications, and a daemon that has gone. The steps build on each other, since each
// property keeps its value until it is set again.
TEST_F(UPowerMock, DisplayDeviceBecomesTheInternalBatteryAndSignalsItsChanges) {
    UPowerPowerSources sources(log, *bus);
    EXPECT_TRUE(UPowerPowerSources::available(*bus));
    // The display device of a machine without a battery: a snapshot, but no battery in it.
    auto snapshot = sources.snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->battery);

    // The u suffix matters: Qt sends an unsigned value as D-Bus type "u", the type UPower declares
    // for Type and State.
    setDisplay("Type", 2u);
    setDisplay("IsPresent", true);
    setDisplay("State", 4u);  // fully charged
    setDisplay("Percentage", 99.6);
    // The percentage is rounded to the nearest whole number, so 99.6 reads as 100.
    EXPECT_EQ(internalBattery(sources), (Battery{"AC Power", 100}));

    int changes = 0;
    // The properties set above are not counted, because the callback is registered only now.
    ASSERT_TRUE(sources.startNotifications([&](PowerChange) { ++changes; }));
    setOnBattery(true);
    // The change signal arrives through Qt's event loop, so the count cannot move until the loop
    // runs.
    ASSERT_TRUE(test::runQtLoopUntil([&] { return changes == 1; }));
    EXPECT_EQ(internalBattery(sources), (Battery{"Battery Power", 100}));

    setDisplay("Percentage", 19.4);
    ASSERT_TRUE(test::runQtLoopUntil([&] { return changes == 2; }));
    EXPECT_EQ(internalBattery(sources), (Battery{"Battery Power", 19}));

    // Estimates move all the time; they wake nobody.
    setDisplay("EnergyRate", 7.5);
    // TimeToEmpty is a 64-bit integer in UPower, so the value is sent as qlonglong and not as a
    // plain int.
    setDisplay("TimeToEmpty", QVariant::fromValue<qlonglong>(3600));
    // Silence has no event to wait for, so the loop runs for a fixed time in which an unwanted
    // callback could arrive.
    test::runQtLoopFor(300ms);
    EXPECT_EQ(changes, 2);

    sources.stopNotifications();
    setOnBattery(false);
    test::runQtLoopFor(300ms);
    EXPECT_EQ(changes, 2);
    // Snapshots do not depend on notifications: after the stop the adapter still reports the new
    // power source, with the level left at 19 by the earlier 19.4.
    EXPECT_EQ(internalBattery(sources), (Battery{"AC Power", 19}));

    // The daemon gone: no snapshot at all.
    mock.reset();
    EXPECT_FALSE(sources.snapshot());
    EXPECT_FALSE(UPowerPowerSources::available(*bus));
    EXPECT_TRUE(log.snapshot().empty());
}

TEST_F(UPowerMock, TheBatteryStateFollowsTheDaemons) {
    UPowerPowerSources sources(log, *bus);
    setDisplay("Type", 2u);
    setDisplay("IsPresent", true);
    setDisplay("Percentage", 50.0);
    // Three daemon states, 2, 3 and 6, come out as discharging, so the mapping cannot be turned
    // back into the daemon's number.
    const std::pair<unsigned, BatteryState> states[] = {
        {0u, BatteryState::unknown},     {1u, BatteryState::charging},
        {2u, BatteryState::discharging}, {3u, BatteryState::discharging},  // empty
        {4u, BatteryState::full},        {5u, BatteryState::notCharging},  // pending charge
        {6u, BatteryState::discharging},                                   // pending discharge
    };
    for (auto [state, expected] : states) {
        setDisplay("State", state);
        auto snapshot = sources.snapshot();
        // The snapshot is tested before its battery, so an empty one fails the test here and is
        // not dereferenced on the next line.
        ASSERT_TRUE(snapshot && snapshot->battery) << state;
        EXPECT_EQ(snapshot->battery->state, expected) << state;
    }
}

// Each half breaks one condition and keeps the other: first a device that is present but of the
// wrong type, then the right type but not present.
TEST_F(UPowerMock, UpsOrAbsentBatteryIsNoInternalBattery) {
    UPowerPowerSources sources(log, *bus);
    setDisplay("Type", 3u);  // a UPS
    setDisplay("IsPresent", true);
    EXPECT_FALSE(internalBattery(sources));
    setDisplay("Type", 2u);
    setDisplay("IsPresent", false);
    EXPECT_FALSE(internalBattery(sources));
}

TEST_F(UPowerMock, BatteryMonitorHearsChargerLevelAndFullCharge) {
    // The battery is full before the monitor starts, so this state is its baseline and adds no
    // request to the list checked at the end.
    setDisplay("Type", 2u);
    setDisplay("IsPresent", true);
    setDisplay("State", 4u);
    setDisplay("Percentage", 100.0);
    test::MonitorSettings settings;
    BatteryThreshold twenty;
    twenty.percentage = 20;
    settings.store.batteryThresholds.set({twenty});
    UPowerPowerSources sources(log, *bus);
    BatteryMonitor monitor(settings.store, settings.player, sources);
    monitor.start();
    ASSERT_TRUE(monitor.isRegistered());
    auto& requests = settings.player.requests;
    // Makes one change and waits until at least the expected number of requests exists. A step
    // that repeats the previous number can pass at once, so it does not prove silence by itself;
    // the comparison of the whole list at the end does.
    auto step = [&](auto change, std::size_t expected) {
        change();
        EXPECT_TRUE(test::runQtLoopUntil([&] { return requests.size() >= expected; }, 3000ms));
    };

    step([&] { setOnBattery(true); }, 1);
    step([&] { setDisplay("State", 2u); }, 1);
    step([&] { setDisplay("Percentage", 35.0); }, 1);
    step([&] { setDisplay("Percentage", 19.7); }, 2);  // rounds to 20: at the threshold
    step([&] { setOnBattery(false); }, 3);
    step([&] { setDisplay("State", 1u); }, 3);
    // 99.6 rounds to 100, which brings the fully_charged request even though State still says
    // charging.
    step([&] { setDisplay("Percentage", 99.6); }, 4);
    // Gives a surplus request time to arrive before the list is compared.
    test::runQtLoopFor(200ms);

    using S = test::MonitorSettings;
    EXPECT_EQ(requests, (std::vector<test::SoundRequest>{S::shuffled("Battery", "charger_unplug"),
                                                         S::single("Battery", "battery_20"),
                                                         S::shuffled("Battery", "charger_plug"),
                                                         S::shuffled("Battery", "fully_charged")}));
    monitor.stop();
}

// Puts dbusmock's networkmanager template on the private bus. Devices are added and switched
// through the mock's own control interface.
class NetworkManagerMock : public MockedSystemBus {
  protected:
    void SetUp() override { startMock("networkmanager", networkManager); }
    QString addDevice(const char* method, const char* name, const char* interface, int state) {
        auto reply = call(networkManager, managerPath, mockInterface, method,
                          {QString(name), QString(interface), state});
        // The mock answers with the new device's object path, which the other helpers take. After
        // a failed call this is an empty string, and call() has already recorded the failure.
        return reply.arguments().value(0).toString();
    }
    void activate(const QString& device) {
        call(networkManager, managerPath, mockInterface, "SetDeviceActive", {device, "/"});
    }
    void disconnect(const QString& device) {
        call(networkManager, managerPath, mockInterface, "SetDeviceDisconnected", {device});
    }
};

// Checks that the adapter reports changes of the combined Wi-Fi state and not of single devices.
// Here updates grows only when that state flips: false, true, false, true, false.
TEST_F(NetworkManagerMock, ConnectedWhileAnyWifiDeviceIsActivated) {
    auto ethernet = addDevice("AddEthernetDevice", "mock_Ethernet1", "eth0", 100);
    auto wifi = addDevice("AddWiFiDevice", "mock_WiFi1", "wlan0", 30);
    NetworkManagerPath path(log, *bus);
    EXPECT_TRUE(NetworkManagerPath::available(*bus));
    std::vector<bool> updates;
    path.start([&](PathUpdate update) { updates.push_back(update.connected); });
    // The state at start, though the cable is connected: only Wi-Fi counts.
    ASSERT_EQ(updates, std::vector<bool>{false});

    activate(wifi);
    ASSERT_TRUE(test::runQtLoopUntil([&] { return updates.size() == 2; }));
    EXPECT_TRUE(updates.back());

    // The cable goes first. If its change were reported too, there would be a surplus update
    // beside the single one expected from the Wi-Fi device.
    disconnect(ethernet);
    disconnect(wifi);
    ASSERT_TRUE(test::runQtLoopUntil([&] { return updates.size() == 3; }));
    EXPECT_FALSE(updates.back());

    // A second adapter plugged in, already activated.
    auto second = addDevice("AddWiFiDevice", "mock_WiFi2", "wlan1", 100);
    ASSERT_TRUE(test::runQtLoopUntil([&] { return updates.size() == 4; }));
    EXPECT_TRUE(updates.back());
    activate(wifi);  // still connected: nothing to report
    test::runQtLoopFor(300ms);
    EXPECT_EQ(updates.size(), 4u);

    // Unplugged again: the first adapter keeps the path up, until it too disconnects.
    call(networkManager, managerPath, mockInterface, "RemoveObject", {second});
    // Removing the mock object is followed by a DeviceRemoved signal sent by hand, to tell the
    // adapter. The path is wrapped as QDBusObjectPath because the signature "o" asks for an object
    // path and not a string.
    call(networkManager, managerPath, mockInterface, "EmitSignal",
         {"org.freedesktop.NetworkManager", "DeviceRemoved", "o",
          QVariantList{
              QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(second))))}});
    test::runQtLoopFor(300ms);
    EXPECT_EQ(updates.size(), 4u);
    // With the second adapter gone, this was the last activated Wi-Fi device, so now the state
    // flips.
    disconnect(wifi);
    ASSERT_TRUE(test::runQtLoopUntil([&] { return updates.size() == 5; }));
    EXPECT_FALSE(updates.back());

    path.cancel();
    activate(wifi);
    test::runQtLoopFor(300ms);
    EXPECT_EQ(updates.size(), 5u);
    EXPECT_TRUE(log.snapshot().empty());
}

// The Wi-Fi monitor on NetworkManager and a real probe to a loopback listener; its delays
// run in virtual time.
TEST_F(NetworkManagerMock, WifiMonitorHearsConnectSpikeAndDrop) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the kernel picks a free one at bind; getsockname() then writes it
    // back into address, where the probe's constructor call reads it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    // Nobody calls accept(): the kernel completes the handshake for connections waiting in the
    // backlog, and the probe needs no more than that.
    ASSERT_EQ(::listen(listener, 16), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    auto wifi = addDevice("AddWiFiDevice", "mock_WiFi1", "wlan0", 30);
    test::MonitorSettings settings;
    settings.store.wifiLatencyThresholdMs.set(0.0);  // any real connect time is a spike
    test::VirtualQueue queue;
    NetworkManagerPath path(log, *bus);
    SocketTcpProbe probe("127.0.0.1", ntohs(address.sin_port));
    WiFiMonitor monitor(settings.store, settings.player, path, probe, queue);
    monitor.start();
    queue.runPending();
    EXPECT_FALSE(monitor.wasConnected());  // the baseline, silently
    // Two loops have to turn here: Qt's brings the D-Bus signal to the adapter, and the virtual
    // queue runs the work posted for the monitor. Running only one of them could leave the update
    // stuck halfway.
    auto reported = [&](bool connected) {
        return test::runQtLoopUntil([&] {
            queue.runPending();
            return monitor.latestIsConnected() == connected;
        });
    };

    activate(wifi);
    ASSERT_TRUE(reported(true));
    // Virtual time passes the settling delay without a real wait, and the connect request is
    // expected only after it.
    queue.advance(WiFiMonitor::settlingDelay);
    ASSERT_EQ(settings.player.requests.size(), 1u);

    queue.advance(seconds(settings.store.wifiPingIntervalSeconds.get()));
    // The probe's outcome comes from its worker thread, perhaps already during the advance.
    for (int i = 0; i < 50 && settings.player.requests.size() < 2; ++i) queue.waitForPost(100ms);
    ASSERT_EQ(settings.player.requests.size(), 2u);

    disconnect(wifi);
    ASSERT_TRUE(reported(false));
    queue.advance(WiFiMonitor::settlingDelay);

    using S = test::MonitorSettings;
    EXPECT_EQ(settings.player.requests,
              (std::vector<test::SoundRequest>{S::shuffled("WiFi", "wifi_connect"),
                                               S::shuffled("WiFi", "wifi_spike"),
                                               S::shuffled("WiFi", "wifi_drop")}));
    monitor.stop();
    ::close(listener);
}

// The daemon is stopped before the adapter is created, while the bus itself stays up. The adapter
// then makes no update at all, not even a disconnected one, and leaves a single log line.
TEST_F(NetworkManagerMock, SilentWithOneLogLineWhenTheDaemonDoesNotAnswer) {
    mock.reset();
    NetworkManagerPath path(log, *bus);
    EXPECT_FALSE(NetworkManagerPath::available(*bus));
    int updates = 0;
    path.start([&](PathUpdate) { ++updates; });
    test::runQtLoopFor(100ms);
    EXPECT_EQ(updates, 0);
    ASSERT_EQ(log.snapshot().size(), 1u);
    // A result of 0 from rfind() with position 0 means that the line starts with this prefix.
    EXPECT_EQ(log.snapshot()[0].rfind("Bellwick: ", 0), 0u);
}

}  // namespace
}  // namespace bellwick
