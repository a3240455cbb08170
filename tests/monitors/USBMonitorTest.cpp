/*
 * Drives a USB monitor with hand-delivered batches in virtual time and compares the sound requests
 * it makes with the expected ones. A batch goes from the fake device port into the monitor, which
 * checks the group switch, the batch size and a two-second window for that direction before the
 * sound flag decides on a request. The table of series covers the timing rules; the single tests
 * cover stored times, selection modes and the life of the watch.
 */
#include "monitors/USBMonitor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeUsbDevices.h"
#include "MonitorFixture.h"

namespace bellwick::test {
namespace {

class USBMonitorTest : public MonitorFixture {
  protected:
    // Takes a time since start, not a step, and moves the queue by the difference, so calls must
    // come in ascending order.
    void advanceTo(double secondsSinceStart) {
        queue.advance(seconds(secondsSinceStart) - queue.elapsed());
    }

    FakeUsbDevices devices;
    // Declared after the devices so that it is destroyed first: its destructor still calls stop on
    // them.
    USBMonitor monitor{store, player, devices, queue};
};

using Configure = std::function<void(SettingsStore&)>;

// One batch at a time since start, after an optional settings change, and the request it
// must make, if any.
struct Batch {
    double at;
    bool added;
    int count;
    // The sound key of the expected request, or nothing when the batch must stay silent.
    std::optional<std::string> expected;
    Configure before = nullptr;
};

struct Series {
    std::string name;
    std::vector<Batch> batches;
};

class USBSeries : public USBMonitorTest, public ::testing::WithParamInterface<Series> {};

// One monitor lives through the whole series, so each batch meets the windows and settings left by
// the batches before it.
TEST_P(USBSeries, RequestsOnlyTheAcceptedBatches) {
    monitor.start();
    EXPECT_TRUE(player.requests.empty()) << "devices present at start are silent";
    for (const auto& batch : GetParam().batches) {
        advanceTo(batch.at);
        if (batch.before) batch.before(store);
        // Cleared before each delivery, so the comparison sees this batch's request alone and a
        // late extra one cannot hide among earlier ones.
        player.requests.clear();
        devices.deliver(batch.added, batch.count);
        std::vector<SoundRequest> expected;
        if (batch.expected) expected.push_back(shuffled(*batch.expected));
        EXPECT_EQ(player.requests, expected)
            << (batch.added ? "plug" : "unplug") << " at " << batch.at << " s";
    }
}

// The window runs from the last accepted batch of the same direction and is open again at exactly
// 2 s: after a plug at 1, one at 2.5 is refused and one at 3 is heard. A refused batch leaves the
// window alone, so 4 is accepted although 2.5 was only 1.5 s earlier. A batch muted by its sound
// flag does count as accepted, while one ignored because the group is off does not: the unplug at
// 4.6 is heard just 0.1 s after the ignored one.
INSTANTIATE_TEST_SUITE_P(
    Batches, USBSeries,
    ::testing::Values(
        Series{"FirstBatchRightAtStartIsHeard", {{0, true, 1, "usb_plug"}}},
        Series{"HubWithBuiltInDevicesIsOneRequest", {{1, true, 3, "usb_plug"}}},
        Series{"EmptyBatchIsIgnored", {{1, true, 0, std::nullopt}, {1.5, true, 1, "usb_plug"}}},
        Series{"SecondPlugAfterOneAndAHalfSeconds",
               {{1, true, 1, "usb_plug"}, {2.5, true, 1, std::nullopt}}},
        Series{"SecondPlugAfterTwoSeconds", {{1, true, 1, "usb_plug"}, {3, true, 1, "usb_plug"}}},
        Series{"RejectedBatchesDoNotMoveTheWindow",
               {{1, true, 1, "usb_plug"},
                {2.5, true, 1, std::nullopt},
                {4, true, 1, "usb_plug"},
                {5.5, true, 1, std::nullopt},
                {7, true, 1, "usb_plug"}}},
        Series{"DirectionsHaveTheirOwnWindows",
               {{1, true, 1, "usb_plug"},
                {1.5, false, 1, "usb_unplug"},
                {2, false, 2, std::nullopt},
                {2.5, true, 1, std::nullopt},
                {3.5, false, 1, "usb_unplug"}}},
        Series{"SuppressedPlugStillClosesItsWindow",
               {{1, true, 1, std::nullopt, [](auto& s) { s.usbPlugSoundEnabled.set(false); }},
                {2, true, 1, std::nullopt, [](auto& s) { s.usbPlugSoundEnabled.set(true); }},
                {3, true, 1, "usb_plug"},
                {3.5, false, 1, "usb_unplug"}}},
        Series{"SuppressedUnplugStillClosesItsWindow",
               {{1, false, 1, std::nullopt, [](auto& s) { s.usbUnplugSoundEnabled.set(false); }},
                {2, false, 1, std::nullopt, [](auto& s) { s.usbUnplugSoundEnabled.set(true); }},
                {3, false, 1, "usb_unplug"}}},
        Series{"GroupOffChangesNothing",
               {{1, true, 1, "usb_plug"},
                {2, true, 1, std::nullopt, [](auto& s) { s.usbEnabled.set(false); }},
                {4, true, 1, std::nullopt},
                {4.5, false, 1, std::nullopt},
                {4.6, false, 1, "usb_unplug", [](auto& s) { s.usbEnabled.set(true); }},
                {5, true, 1, "usb_plug"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(USBMonitorTest, GroupOffLeavesTheStoredTimesAlone) {
    store.usbEnabled.set(false);
    monitor.start();
    devices.deliver(true);
    devices.deliver(false);
    EXPECT_FALSE(monitor.lastPlugTime());
    EXPECT_FALSE(monitor.lastUnplugTime());
}

// The muted unplug makes no request but still records its time, here 3 s after start. That record
// is what closes the window for a muted batch.
TEST_F(USBMonitorTest, AcceptedTimeIsStoredBeforeTheSoundFlagIsRead) {
    store.usbUnplugSoundEnabled.set(false);
    monitor.start();
    advanceTo(3);
    devices.deliver(false);
    EXPECT_EQ(monitor.lastUnplugTime(), queue.now());
    EXPECT_FALSE(monitor.lastPlugTime());
}

// Single mode requests the first path of a longer list, and an empty list still makes a request,
// with no paths. Both batches arrive at the same instant and pass because the directions have
// separate windows.
TEST_F(USBMonitorTest, ModesFollowThePlayRule) {
    store.usbPlugSoundMode.set(SoundSelectionMode::single);
    store.usbPlugSoundPaths.set({"/sounds/one.wav", "/sounds/two.wav"});
    store.usbUnplugSoundMode.set(SoundSelectionMode::single);
    store.usbUnplugSoundPaths.set({});
    monitor.start();
    devices.deliver(true);
    devices.deliver(false);
    EXPECT_EQ(player.requests,
              (std::vector<SoundRequest>{{"single", "USB", "usb_plug", {"/sounds/one.wav"}},
                                         {"single", "USB", "usb_unplug", {}}}));
}

TEST_F(USBMonitorTest, StartsOnceAndNotAgainAfterStop) {
    monitor.start();
    monitor.start();
    EXPECT_EQ(devices.startCalls, 1);
    EXPECT_TRUE(monitor.isRegistered());
    monitor.stop();
    EXPECT_EQ(devices.stopCalls, 1);
    EXPECT_FALSE(devices.watching());
    // A stopped monitor stays stopped: this start opens no second watch, and the stop after it is
    // not passed on to the devices.
    monitor.start();
    EXPECT_EQ(devices.startCalls, 1);
    monitor.stop();
    EXPECT_EQ(devices.stopCalls, 1);
}

TEST_F(USBMonitorTest, FailedWatchStaysSilent) {
    devices.startSucceeds = false;
    monitor.start();
    EXPECT_FALSE(monitor.isRegistered());
    devices.deliver(true);
    EXPECT_TRUE(player.requests.empty());
}

TEST_F(USBMonitorTest, DestroyedMonitorStopsTheWatch) {
    FakeUsbDevices own;
    auto scoped = std::make_unique<USBMonitor>(store, player, own, queue);
    scoped->start();
    scoped.reset();
    EXPECT_EQ(own.stopCalls, 1);
    EXPECT_FALSE(own.watching());
}

}  // namespace
}  // namespace bellwick::test
