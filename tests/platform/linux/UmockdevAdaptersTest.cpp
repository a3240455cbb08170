// The sysfs power and USB adapters against umockdev's fake /sys and uevents. Each test runs
// itself again under umockdev-wrapper, which redirects /sys and the udev monitor socket.
#include <gtest/gtest.h>

#ifdef BELLWICK_HAVE_UMOCKDEV
#include <umockdev.h>

#include <cstdlib>
#include <string>

#include "monitors/BatteryMonitor.h"
#include "monitors/USBMonitor.h"
#include "platform/ChildProcess.h"
#include "platform/MonitorSettings.h"
#include "platform/PumpedQueue.h"
#include "platform/linux/power/SysfsPowerSources.h"
#include "platform/linux/usb/UdevUsbDevices.h"
#include "support/BatteryReading.h"
#include "support/CapturingLog.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;
using test::PumpedQueue;

// The parent side: run this test again inside the preload environment and pass on its verdict.
#define RUN_INSIDE_UMOCKDEV()                                                                      \
    if (!test::isRerunChild()) {                                                                   \
        auto wrapper = test::findProgram("umockdev-wrapper");                                      \
        if (wrapper.empty()) {                                                                     \
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << "umockdev-wrapper is missing"; \
            GTEST_SKIP() << "umockdev-wrapper is not installed";                                   \
        }                                                                                          \
        /* The sanitizer runtime tolerates the preload library ahead of it. */                     \
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";         \
        EXPECT_EQ(                                                                                 \
            test::rerunThisTest({wrapper}, {"ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") +   \
                                            "verify_asan_link_order=0"}),                          \
            0);                                                                                    \
        return;                                                                                    \
    }

class Testbed {
  public:
    Testbed() : bed_(umockdev_testbed_new()) {}
    ~Testbed() { g_object_unref(bed_); }
    Testbed(const Testbed&) = delete;
    Testbed& operator=(const Testbed&) = delete;

    // A power supply with its attributes, as name/value pairs.
    std::string supply(const char* name, std::initializer_list<const char*> attributes) {
        std::string path = addDevice("power_supply", name, nullptr);
        for (auto it = attributes.begin(); it != attributes.end(); it += 2) set(path, it[0], it[1]);
        return path;
    }
    std::string usbDevice(const char* name, const char* parent = nullptr,
                          const char* devtype = "usb_device") {
        gchar* path = umockdev_testbed_add_device(bed_, "usb", name, parent, "busnum", "1", nullptr,
                                                  "DEVTYPE", devtype, nullptr);
        std::string out = path ? path : "";
        g_free(path);
        return out;
    }
    void set(const std::string& path, const char* name, const char* value) {
        umockdev_testbed_set_attribute(bed_, path.c_str(), name, value);
    }
    void uevent(const std::string& path, const char* action) {
        umockdev_testbed_uevent(bed_, path.c_str(), action);
    }
    void remove(const std::string& path) { umockdev_testbed_remove_device(bed_, path.c_str()); }

  private:
    std::string addDevice(const char* subsystem, const char* name, const char* parent) {
        gchar* path = umockdev_testbed_add_device(bed_, subsystem, name, parent, nullptr, nullptr);
        std::string out = path ? path : "";
        g_free(path);
        return out;
    }
    UMockdevTestbed* bed_;
};

using test::Battery;
using test::internalBattery;

class SysfsPower : public ::testing::Test {
  protected:
    PumpedQueue queue;
    test::CapturingLog log;
};

TEST_F(SysfsPower, PeripheralBatteryAloneIsNoInternalBattery) {
    RUN_INSIDE_UMOCKDEV();
    Testbed bed;
    bed.supply("AC", {"type", "Mains", "online", "1"});
    bed.supply("hidpp_battery_0",
               {"type", "Battery", "scope", "Device", "capacity", "40", "status", "Discharging"});
    SysfsPowerSources sources(queue, log);
    auto snapshot = sources.snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->battery);
    EXPECT_FALSE(internalBattery(sources));
}

TEST_F(SysfsPower, ChargerAndLevelChangesReachTheMonitorOnce) {
    RUN_INSIDE_UMOCKDEV();
    Testbed bed;
    auto ac = bed.supply("AC", {"type", "Mains", "online", "1"});
    auto battery = bed.supply(
        "BAT0", {"type", "Battery", "present", "1", "capacity", "100", "status", "Full"});
    auto mouse =
        bed.supply("hidpp_battery_0", {"type", "Battery", "scope", "Device", "capacity", "5"});
    SysfsPowerSources sources(queue, log);
    EXPECT_EQ(internalBattery(sources), (Battery{"AC Power", 100}));

    int changes = 0;
    ASSERT_TRUE(sources.startNotifications([&](PowerChange) { ++changes; }));

    // Unplugged: the charger's uevent arrives.
    bed.set(ac, "online", "0");
    bed.set(battery, "status", "Discharging");
    bed.uevent(ac, "change");
    ASSERT_TRUE(queue.pump());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(internalBattery(sources), (Battery{"Battery Power", 100}));

    // A peripheral's level moving is no change of ours.
    bed.set(mouse, "capacity", "4");
    bed.uevent(mouse, "change");
    ASSERT_TRUE(queue.pump());
    EXPECT_EQ(changes, 1);

    // The level falls without a uevent, as many batteries do: the slow re-read finds it.
    queue.advance(5s);  // the quick re-reads after the unplug find nothing new
    EXPECT_EQ(changes, 1);
    bed.set(battery, "capacity", "20");
    queue.advance(SysfsPowerSources::slowReread);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(internalBattery(sources), (Battery{"Battery Power", 20}));

    // And with one.
    bed.set(battery, "capacity", "19");
    bed.uevent(battery, "change");
    ASSERT_TRUE(queue.pump());
    EXPECT_EQ(changes, 3);

    // Plugged in: the battery's level follows a little later, caught by the quick re-reads.
    bed.set(ac, "online", "1");
    bed.uevent(ac, "change");
    ASSERT_TRUE(queue.pump());
    EXPECT_EQ(changes, 4);
    queue.advance(1500ms);
    bed.set(battery, "capacity", "21");
    queue.advance(1s);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(internalBattery(sources), (Battery{"AC Power", 21}));

    // Five seconds after the edge the quick re-reads stop; the slow one remains.
    queue.advance(3s);
    bed.set(battery, "capacity", "100");
    bed.set(battery, "status", "Full");
    queue.advance(5s);
    EXPECT_EQ(changes, 5);
    queue.advance(SysfsPowerSources::slowReread);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(internalBattery(sources), (Battery{"AC Power", 100}));

    sources.stopNotifications();
    bed.set(ac, "online", "0");
    bed.uevent(ac, "change");
    queue.advance(SysfsPowerSources::slowReread * 2);
    EXPECT_EQ(changes, 6);
    EXPECT_TRUE(log.snapshot().empty());
}

TEST_F(SysfsPower, UsbChargerCountsAsExternalPowerOnlyWhileOnline) {
    RUN_INSIDE_UMOCKDEV();
    Testbed bed;
    auto usb = bed.supply("ucsi-source-psy-USBC000:001", {"type", "USB", "online", "0"});
    bed.supply("BAT0", {"type", "Battery", "capacity", "57", "status", "Discharging"});
    SysfsPowerSources sources(queue, log);
    EXPECT_EQ(internalBattery(sources), (Battery{"Battery Power", 57}));
    bed.set(usb, "online", "1");
    EXPECT_EQ(internalBattery(sources), (Battery{"AC Power", 57}));
}

// The battery monitor on the sysfs adapter: the requests a day with the charger makes.
TEST_F(SysfsPower, BatteryMonitorHearsChargerLevelAndFullCharge) {
    RUN_INSIDE_UMOCKDEV();
    Testbed bed;
    auto ac = bed.supply("AC", {"type", "Mains", "online", "1"});
    auto battery = bed.supply("BAT0", {"type", "Battery", "capacity", "100", "status", "Full"});
    auto mouse =
        bed.supply("hidpp_battery_0", {"type", "Battery", "scope", "Device", "capacity", "15"});
    test::MonitorSettings settings;
    BatteryThreshold twenty;
    twenty.percentage = 20;
    settings.store.batteryThresholds.set({twenty});
    SysfsPowerSources sources(queue, log);
    BatteryMonitor monitor(settings.store, settings.player, sources);
    monitor.start();
    ASSERT_TRUE(monitor.isRegistered());
    EXPECT_TRUE(monitor.lastCharging());

    bed.set(ac, "online", "0");
    bed.uevent(ac, "change");
    ASSERT_TRUE(queue.pump());
    bed.set(mouse, "capacity", "10");  // the mouse's battery is not the machine's
    bed.uevent(mouse, "change");
    ASSERT_TRUE(queue.pump());
    queue.advance(10s);
    bed.set(battery, "capacity", "20");
    queue.advance(SysfsPowerSources::slowReread);
    bed.set(battery, "capacity", "19");
    bed.uevent(battery, "change");
    ASSERT_TRUE(queue.pump());
    bed.set(ac, "online", "1");
    bed.uevent(ac, "change");
    ASSERT_TRUE(queue.pump());
    bed.set(battery, "capacity", "100");
    bed.uevent(battery, "change");
    ASSERT_TRUE(queue.pump());
    queue.advance(SysfsPowerSources::slowReread * 2);

    using S = test::MonitorSettings;
    EXPECT_EQ(
        settings.player.requests,
        (std::vector<test::SoundRequest>{
            S::shuffled("Battery", "charger_unplug"), S::single("Battery", "battery_20"),
            S::shuffled("Battery", "charger_plug"), S::shuffled("Battery", "fully_charged")}));
}

class UdevUsb : public ::testing::Test {
  protected:
    // The testbed's socket holds only a few events, so each is read before the next is sent;
    // virtual time stands still meanwhile, so they still arrive together.
    void deliver(Testbed& bed, const std::string& path, const char* action) {
        bed.uevent(path, action);
        queue.pump(200ms);
    }
    std::vector<UsbBatch> batches;
    std::function<void(UsbBatch)> record() {
        return [this](UsbBatch b) { batches.push_back(b); };
    }
    PumpedQueue queue;
    test::CapturingLog log;
};

TEST_F(UdevUsb, HubBurstIsOneBatchAndPresentDevicesNone) {
    RUN_INSIDE_UMOCKDEV();
    Testbed bed;
    bed.usbDevice("1-2");  // present before the start
    UdevUsbDevices devices(queue, queue, log);
    ASSERT_TRUE(devices.start(record()));
    EXPECT_FALSE(queue.pump(100ms));
    queue.advance(1s);
    EXPECT_TRUE(batches.empty());

    // A hub with three devices behind it (adding a device to the testbed sends its "add");
    // drivers then bind to each and to their interfaces.
    std::vector<std::string> burst;
    for (const char* name : {"1-1", "1-1.1", "1-1.2", "1-1.3"}) {
        burst.push_back(bed.usbDevice(name));
        queue.pump(200ms);
    }
    bed.usbDevice("1-1.1:1.0", nullptr, "usb_interface");
    queue.pump(200ms);
    for (auto& path : burst) deliver(bed, path, "bind");
    queue.advance(UdevUsbDevices::quietWindow - 1ms);
    EXPECT_TRUE(batches.empty());
    queue.advance(1ms);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].added);
    EXPECT_EQ(batches[0].count, 4);

    // Driver and attribute events alone make no batch.
    deliver(bed, burst[1], "unbind");
    deliver(bed, burst[1], "change");
    queue.advance(1s);
    EXPECT_EQ(batches.size(), 1u);

    for (auto& path : burst) deliver(bed, path, "unbind");
    for (auto& path : burst) deliver(bed, path, "remove");
    queue.advance(UdevUsbDevices::quietWindow);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[1].added);
    EXPECT_EQ(batches[1].count, 4);
    EXPECT_TRUE(log.snapshot().empty());
}

TEST_F(UdevUsb, EventsCloseTogetherShareOneQuietWindow) {
    RUN_INSIDE_UMOCKDEV();
    Testbed bed;
    UdevUsbDevices devices(queue, queue, log);
    ASSERT_TRUE(devices.start(record()));
    auto first = bed.usbDevice("3-1");
    ASSERT_TRUE(queue.pump());
    queue.advance(60ms);
    auto second = bed.usbDevice("3-2");
    ASSERT_TRUE(queue.pump());
    queue.advance(60ms);  // 120 ms after the first, 60 ms after the last
    EXPECT_TRUE(batches.empty());
    queue.advance(40ms);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].count, 2);

    // Unplug and plug in one burst: one batch per direction, in the order they began.
    deliver(bed, first, "remove");
    deliver(bed, first, "add");
    queue.advance(UdevUsbDevices::quietWindow);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_FALSE(batches[1].added);
    EXPECT_TRUE(batches[2].added);

    // Nothing is handed on once stopped.
    bed.uevent(second, "remove");
    devices.stop();
    queue.advance(1s);
    EXPECT_EQ(batches.size(), 3u);
}

// The USB monitor on the udev adapter: one sound per burst, and its debounce in virtual time.
TEST_F(UdevUsb, UsbMonitorPlaysOncePerBurst) {
    RUN_INSIDE_UMOCKDEV();
    Testbed bed;
    bed.usbDevice("2-1");  // present at start: never a sound
    test::MonitorSettings settings;
    UdevUsbDevices devices(queue, queue, log);
    USBMonitor monitor(settings.store, settings.player, devices, queue);
    monitor.start();
    ASSERT_TRUE(monitor.isRegistered());

    std::vector<std::string> hub;
    for (const char* name : {"2-2", "2-2.1", "2-2.2", "2-2.3"}) {
        hub.push_back(bed.usbDevice(name));
        queue.pump(200ms);
    }
    for (auto& path : hub) deliver(bed, path, "bind");
    queue.advance(1500ms);
    auto late = bed.usbDevice("2-3");  // 1.5 s after the hub: inside the debounce
    queue.pump(200ms);
    queue.advance(3s);
    for (auto& path : hub) deliver(bed, path, "remove");
    queue.advance(1s);

    using S = test::MonitorSettings;
    EXPECT_EQ(settings.player.requests,
              (std::vector<test::SoundRequest>{S::shuffled("USB", "usb_plug"),
                                               S::shuffled("USB", "usb_unplug")}));
    monitor.stop();
    deliver(bed, late, "remove");
    queue.advance(1s);
    EXPECT_EQ(settings.player.requests.size(), 2u);
}

}  // namespace
}  // namespace bellwick

#endif  // BELLWICK_HAVE_UMOCKDEV
