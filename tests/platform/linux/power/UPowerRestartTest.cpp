// The battery monitor on UPower that restarts, goes away and comes after the monitor: the
// kernel's readings stand in while the daemon is gone, and each change of source is silent.
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <memory>

#include "monitors/BatteryMonitor.h"
#include "monitors/FakePowerSources.h"
#include "platform/MonitorSettings.h"
#include "platform/linux/MockedSystemBus.h"
#include "platform/linux/power/DaemonOrKernelPowerSources.h"
#include "platform/linux/power/UPowerPowerSources.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;
using namespace test;

class UPowerRestart : public MockedSystemBus {
  protected:
    UPowerRestart() {
        BatteryThreshold twenty;
        twenty.percentage = 20;
        settings.store.batteryThresholds.set({twenty});
    }

    // A daemon on battery power whose display device shows the battery at once.
    void startUPower(double percentage) {
        startMock("upower", upower, R"({"OnBattery": true})");
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(runQtLoopUntil([&] { return sources && sources->onDaemon(); }));
        setDisplay({{"Type", 2u}, {"IsPresent", true}, {"State", 2u}, {"Percentage", percentage}});
    }
    void setDisplay(const QVariantMap& properties) {
        call(upower, displayPath, mockInterface, "UpdateProperties",
             {"org.freedesktop.UPower.Device", properties});
    }
    void setOnBattery(bool on) {
        setProperty(upower, upowerPath, "org.freedesktop.UPower", "OnBattery", on);
    }
    void build(bool daemonFirst) {
        auto stand = std::make_unique<FakePowerSources>();
        kernel = stand.get();
        kernel->setBattery(48, true);  // the kernel sees the battery its own way
        sources = std::make_unique<DaemonOrKernelPowerSources>(
            log, *bus, upower, std::make_unique<UPowerPowerSources>(log, *bus), std::move(stand),
            daemonFirst);
        monitor = std::make_unique<BatteryMonitor>(settings.store, settings.player, *sources);
    }
    bool heard(std::size_t count) {
        return runQtLoopUntil([&] { return settings.player.requests.size() >= count; }, 3000ms);
    }

    MonitorSettings settings;
    FakePowerSources* kernel = nullptr;
    std::unique_ptr<DaemonOrKernelPowerSources> sources;
    std::unique_ptr<BatteryMonitor> monitor;
};

TEST_F(UPowerRestart, FollowsTheDaemonAwayAndBackSilentlyAtEachMove) {
    startMock("upower", upower, R"({"OnBattery": true})");
    if (IsSkipped()) return;
    setDisplay({{"Type", 2u}, {"IsPresent", true}, {"State", 2u}, {"Percentage", 50.0}});
    build(true);
    monitor->start();
    ASSERT_FALSE(monitor->lastCharging());

    ASSERT_NO_FATAL_FAILURE(stopMock(upower));
    ASSERT_TRUE(runQtLoopUntil([&] { return !sources->onDaemon(); }));
    EXPECT_TRUE(kernel->watching());
    EXPECT_TRUE(monitor->lastCharging()) << "the kernel's view is the new baseline";
    kernel->setBattery(48, false);
    kernel->change();
    ASSERT_EQ(settings.player.requests.size(), 1u) << "the kernel is heard while UPower is gone";

    // Back, at the same object paths; its battery shows up a moment after its name.
    ASSERT_NO_FATAL_FAILURE(startUPower(45));
    EXPECT_FALSE(kernel->watching());
    runQtLoopFor(300ms);
    EXPECT_EQ(settings.player.requests.size(), 1u);
    setDisplay({{"Percentage", 19.0}});
    ASSERT_TRUE(heard(2));
    setOnBattery(false);
    ASSERT_TRUE(heard(3));

    // Restarted: the new daemon's state is a baseline again.
    ASSERT_NO_FATAL_FAILURE(stopMock(upower));
    ASSERT_TRUE(runQtLoopUntil([&] { return !sources->onDaemon(); }));
    ASSERT_NO_FATAL_FAILURE(startUPower(80));
    runQtLoopFor(300ms);
    setDisplay({{"Percentage", 18.0}});
    ASSERT_TRUE(heard(4));

    using S = MonitorSettings;
    EXPECT_EQ(settings.player.requests, (std::vector<SoundRequest>{
                                            S::shuffled("Battery", "charger_unplug"),
                                            S::single("Battery", "battery_20"),
                                            S::shuffled("Battery", "charger_plug"),
                                            S::single("Battery", "battery_20"),
                                        }));
    monitor->stop();
}

TEST_F(UPowerRestart, MovesToADaemonThatStartsLater) {
    startMock("upower", upower);  // only for the bus: the daemon is not there at first
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(stopMock(upower));
    build(false);
    monitor->start();
    EXPECT_TRUE(kernel->watching());

    ASSERT_NO_FATAL_FAILURE(startUPower(60));
    EXPECT_FALSE(kernel->watching());
    runQtLoopFor(300ms);
    EXPECT_TRUE(settings.player.requests.empty()) << "what the daemon finds is no news";
    setDisplay({{"Percentage", 20.0}});
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(settings.player.requests,
              std::vector{MonitorSettings::single("Battery", "battery_20")});
    monitor->stop();
}

}  // namespace
}  // namespace bellwick
