/*
 * Runs a Wi-Fi monitor against a fake path, fake probes and a virtual clock, and checks which
 * sounds it requests and when. Path updates and probe outcomes are posted to the queue, so a test
 * must run the queue before it looks at the result. A path change has to settle for 1.5 s before
 * it counts, whereas probes come from a repeating timer that is built 0.25 s after the interval
 * was last set. Both meet in the settled connection state, which decides whether a timer tick
 * starts a probe.
 */
#include "monitors/WiFiMonitor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeWiFiPorts.h"
#include "MonitorFixture.h"

namespace bellwick::test {
namespace {

class WiFiMonitorTest : public MonitorFixture {
  protected:
    // The monitor already exists when this body runs but has not been started, so these values are
    // in place for its first timer. Most expected times below follow from the 10 s interval, and
    // the spike cases from the 200 ms threshold.
    WiFiMonitorTest() {
        store.wifiPingIntervalSeconds.set(10);
        store.wifiLatencyThresholdMs.set(200);
    }

    // The monitor only queues the update, so the pending work is run here to make it take effect
    // at the current virtual time.
    void report(bool connected) {
        path.report(connected);
        queue.runPending();
    }
    // The argument counts from the start of the test, so successive calls must not go backwards.
    void advanceTo(double secondsSinceStart) {
        queue.advance(seconds(secondsSinceStart) - queue.elapsed());
    }
    // Start times of the probes in seconds since the fixture was built, which equals the time
    // since the monitor's start as long as the clock has not moved in between.
    std::vector<double> probeTimes() const {
        std::vector<double> out;
        for (const auto& s : probe.started) out.push_back(toSeconds(s.at - started));
        return out;
    }

    FakeNetworkPath path;
    FakeTcpProbe probe{queue};
    TimePoint started = queue.now();
    // Held by pointer so that a test can destroy it early, and declared last so that it goes
    // before the ports it was given.
    std::unique_ptr<WiFiMonitor> monitor =
        std::make_unique<WiFiMonitor>(store, player, path, probe, queue);
};

using Configure = std::function<void(SettingsStore&)>;

// At a time since start: settings changed first, then an optional path update; the requests
// made up to that moment.
struct Step {
    double at;
    // Without a value the step only lets time pass and checks the requests.
    std::optional<bool> update;
    // Every request since the start, not just those of this step; the recorder is not cleared
    // between steps.
    std::vector<std::string> soFar;
    Configure before = nullptr;
};

struct Timeline {
    std::string name;
    std::vector<Step> steps;
};

class WiFiPathTimeline : public WiFiMonitorTest, public ::testing::WithParamInterface<Timeline> {};

// The clock moves first, so a delay that ends exactly at a step's time has fired before that
// step's settings and update apply.
TEST_P(WiFiPathTimeline, RequestsTheSettledChanges) {
    monitor->start();
    std::vector<SoundRequest> expected;
    for (const auto& step : GetParam().steps) {
        advanceTo(step.at);
        if (step.before) step.before(store);
        if (step.update) report(*step.update);
        expected.clear();
        for (const auto& key : step.soFar) expected.push_back(shuffled(key));
        EXPECT_EQ(player.requests, expected) << "at " << step.at << " s";
    }
    // Half a minute more would expose a settling timer left running after the last step.
    advanceTo(GetParam().steps.back().at + 30);
    EXPECT_EQ(player.requests, expected) << "nothing comes later";
}

// The first handled update sets the baseline silently. A later difference starts one 1.5 s delay
// that further updates do not restart: drops at 1, 1.5 and 2 play once at 2.5. The state at the
// end is compared with the settled one, so a return at 2.4 cancels the sound, while down, up, down
// at 1, 1.2 and 1.4 still plays at 2.5. Sound flags are read at the end of the delay; the Wi-Fi
// switch is read when an update arrives. Updates ignored while it is off leave the settled state
// for the next comparison.
INSTANTIATE_TEST_SUITE_P(
    Paths, WiFiPathTimeline,
    ::testing::Values(
        Timeline{"FirstUpdateIsTheBaselineWhenConnected", {{0, true, {}}, {5, true, {}}}},
        Timeline{"FirstUpdateIsTheBaselineWhenDisconnected", {{0, false, {}}, {5, false, {}}}},
        Timeline{"FlapShorterThanTheSettlingDelay",
                 {{0, true, {}}, {1, false, {}}, {2.4, true, {}}, {2.5, std::nullopt, {}}}},
        Timeline{"LongDropPlaysOnceOneAndAHalfSecondsAfterTheFirstDropUpdate",
                 {{0, true, {}},
                  {1, false, {}},
                  {1.5, false, {}},
                  {2.0, false, {}},
                  {2.499, std::nullopt, {}},
                  {2.5, std::nullopt, {"wifi_drop"}},
                  {3, true, {"wifi_drop"}},
                  {3.5, std::nullopt, {"wifi_drop"}},
                  {4.5, std::nullopt, {"wifi_drop", "wifi_connect"}}}},
        Timeline{"DropThenReconnect",
                 {{0, true, {}},
                  {1, false, {}},
                  {3, true, {"wifi_drop"}},
                  {4.5, std::nullopt, {"wifi_drop", "wifi_connect"}}}},
        Timeline{"TheLatestStateAtTheEndOfTheDelayDecides",
                 {{0, true, {}},
                  {1, false, {}},
                  {1.2, true, {}},
                  {1.4, false, {}},
                  {2.5, std::nullopt, {"wifi_drop"}}}},
        Timeline{"ConnectSoundOff",
                 {{0, false, {}, [](auto& s) { s.wifiConnectSoundEnabled.set(false); }},
                  {1, true, {}},
                  {2.5, std::nullopt, {}},
                  {3, false, {}},
                  {4.5, std::nullopt, {"wifi_drop"}}}},
        Timeline{"DisconnectSoundOffStillSettles",
                 {{0, true, {}, [](auto& s) { s.wifiDisconnectSoundEnabled.set(false); }},
                  {1, false, {}},
                  {3, true, {}},
                  {4.5, std::nullopt, {"wifi_connect"}}}},
        Timeline{"SoundFlagIsReadWhenTheDelayEnds",
                 {{0, true, {}},
                  {1, false, {}},
                  {2, std::nullopt, {}, [](auto& s) { s.wifiDisconnectSoundEnabled.set(false); }},
                  {2.5, std::nullopt, {}}}},
        Timeline{"SwitchingOffAfterTheChangeStillDecides",
                 {{0, true, {}},
                  {1, false, {}},
                  {2, std::nullopt, {}, [](auto& s) { s.wifiEnabled.set(false); }},
                  {2.5, std::nullopt, {"wifi_drop"}}}},
        Timeline{"SwitchedOffUpdatesAreIgnoredAndComparedLaterWithTheSettledState",
                 {{0, true, {}},
                  {1, false, {}, [](auto& s) { s.wifiEnabled.set(false); }},
                  {5, true, {}},
                  {6, false, {}},
                  {10, false, {}, [](auto& s) { s.wifiEnabled.set(true); }},
                  {11.5, std::nullopt, {"wifi_drop"}}}},
        Timeline{"SwitchedOffAndOnWithTheSameStatePlaysNothing",
                 {{0, true, {}},
                  {1, false, {}, [](auto& s) { s.wifiEnabled.set(false); }},
                  {10, true, {}, [](auto& s) { s.wifiEnabled.set(true); }}}},
        Timeline{"OffAtLaunchTakesTheBaselineOnceSwitchedOn",
                 {{0, false, {}, [](auto& s) { s.wifiEnabled.set(false); }},
                  {1, true, {}, [](auto& s) { s.wifiEnabled.set(true); }},
                  {2, true, {}},
                  {3, false, {}},
                  {4.5, std::nullopt, {"wifi_drop"}}}}),
    [](const auto& info) { return info.param.name; });

// Joining the thread before looking makes the order certain: the handler has run, yet the baseline
// is still missing until the queue is run.
TEST_F(WiFiMonitorTest, PathUpdatesFromAnotherThreadAreHandledOnTheMainQueue) {
    monitor->start();
    std::thread([&] { path.report(true); }).join();
    EXPECT_FALSE(monitor->hasEstablishedPathBaseline()) << "not before the main queue runs it";
    queue.runPending();
    EXPECT_TRUE(monitor->hasEstablishedPathBaseline());
    std::thread([&] { path.report(false); }).join();
    queue.runPending();
    queue.advanceSeconds(1.5);
    EXPECT_EQ(player.requests, std::vector{shuffled("wifi_drop")});
}

// A fresh update comes from a new source (the network daemon restarted, came or went).
TEST_F(WiFiMonitorTest, AFreshUpdateIsANewBaselineAndEndsASettlingChange) {
    monitor->start();
    report(true);
    path.report(false);  // a drop, settling...
    queue.runPending();
    queue.advanceSeconds(1);
    path.report(false, true);  // ...when the new source shows the path down
    queue.runPending();
    queue.advanceSeconds(5);
    // The drop would have settled 0.5 s after the fresh update. Silence here shows that the
    // pending change was dropped, and the state below shows that the new source's value was taken
    // over at once.
    EXPECT_TRUE(player.requests.empty());
    EXPECT_FALSE(monitor->wasConnected());

    path.report(true, true);  // a daemon that finds the path up again: still no news
    queue.runPending();
    queue.advanceSeconds(5);
    EXPECT_TRUE(player.requests.empty());
    EXPECT_TRUE(monitor->wasConnected());

    // Measured against the baseline of the second fresh update, so this is an ordinary drop again
    // and is heard after 1.5 s.
    report(false);  // the changes it reports are heard as ever
    queue.advanceSeconds(1.5);
    report(true);
    queue.advanceSeconds(1.5);
    EXPECT_EQ(player.requests, (std::vector{shuffled("wifi_drop"), shuffled("wifi_connect")}));
}

// The fresh update's own value is not taken while the switch is off, but the old baseline is
// discarded. The later drop therefore becomes the baseline; compared with the earlier connected
// state it would have played a sound.
TEST_F(WiFiMonitorTest, AFreshUpdateWhileSwitchedOffLeavesTheNextUpdateAsTheBaseline) {
    monitor->start();
    report(true);
    store.wifiEnabled.set(false);
    path.report(true, true);
    queue.runPending();
    store.wifiEnabled.set(true);
    report(false);
    queue.advanceSeconds(5);
    EXPECT_TRUE(player.requests.empty());
    EXPECT_FALSE(monitor->wasConnected());
}

// The timer is built at 0.25 s and ticks one full interval later, so the probes fall at 0.25 + 10
// = 10.25 and then every 10 s. One millisecond earlier nothing has started.
TEST_F(WiFiMonitorTest, FirstProbeIsOneIntervalAndTheDebounceAfterStart) {
    monitor->start();
    report(true);
    queue.advanceSeconds(10.249);
    EXPECT_TRUE(probe.started.empty());
    queue.advanceSeconds(0.001);
    queue.advanceSeconds(20);
    EXPECT_EQ(probeTimes(), (std::vector<double>{10.25, 20.25, 30.25}));
}

// Each change restarts the 0.25 s wait. The last one, at 1.2, builds the timer at 1.45, and with
// 15 s the probes come at 16.45 and 31.45; the next would be at 46.45, after the test's end.
TEST_F(WiFiMonitorTest, IntervalChangesWithinTheDebounceRebuildOnceWithTheLastValue) {
    monitor->start();
    report(true);
    advanceTo(1);
    store.wifiPingIntervalSeconds.set(20);
    advanceTo(1.1);
    store.wifiPingIntervalSeconds.set(30);
    advanceTo(1.2);
    store.wifiPingIntervalSeconds.set(15);
    advanceTo(40);
    EXPECT_EQ(probeTimes(), (std::vector<double>{16.45, 31.45}));
}

// A rebuild at 5.25 would have moved the first probe to 15.25. The unchanged times show that the
// running timer kept its phase.
TEST_F(WiFiMonitorTest, SettingTheSameIntervalAgainDoesNotRebuild) {
    monitor->start();
    report(true);
    advanceTo(5);
    store.wifiPingIntervalSeconds.set(10);
    advanceTo(21);
    EXPECT_EQ(probeTimes(), (std::vector<double>{10.25, 20.25}));
}

// Zero and negative intervals leave the monitor without a timer, but it goes on listening for
// changes: 5 s set at time 2 gives a timer at 2.25 and a probe at 7.25.
TEST_F(WiFiMonitorTest, IntervalThatIsNotAPositiveNumberBuildsNoTimer) {
    store.wifiPingIntervalSeconds.set(0);
    monitor->start();
    report(true);
    advanceTo(1);
    EXPECT_FALSE(monitor->hasProbeTimer());
    store.wifiPingIntervalSeconds.set(-5);
    advanceTo(2);
    EXPECT_FALSE(monitor->hasProbeTimer());
    store.wifiPingIntervalSeconds.set(5);
    advanceTo(7.25);
    EXPECT_EQ(probeTimes(), (std::vector<double>{7.25}));
}

struct LatencyCase {
    std::string name;
    double latencyMs;
    bool spike;
};

class WiFiLatency : public WiFiMonitorTest, public ::testing::WithParamInterface<LatencyCase> {};

// The outcome is delivered right after the probe starts, so the latency is just the reported
// number and no virtual time passes for it.
TEST_P(WiFiLatency, SpikesOnlyAboveTheThreshold) {
    monitor->start();
    report(true);
    advanceTo(10.25);
    ASSERT_EQ(probe.started.size(), 1u);
    probe.ready(0, GetParam().latencyMs);
    EXPECT_TRUE(player.requests.empty()) << "evaluated on the main queue";
    queue.runPending();
    EXPECT_EQ(player.requests,
              GetParam().spike ? std::vector{shuffled("wifi_spike")} : std::vector<SoundRequest>{});
    EXPECT_FALSE(monitor->isProbing());
    EXPECT_TRUE(probe.started[0].connection->cancelled) << "a ready probe is closed";
}

// The comparison is strict: 200 ms against a threshold of 200 is quiet, and 200.001 is a spike.
INSTANTIATE_TEST_SUITE_P(Probes, WiFiLatency,
                         ::testing::Values(LatencyCase{"Fast", 20, false},
                                           LatencyCase{"ExactlyTheThreshold", 200, false},
                                           LatencyCase{"JustAbove", 200.001, true},
                                           LatencyCase{"Slow", 4999, true}),
                         [](const auto& info) { return info.param.name; });

// Spikes have no window or memory, so the same 400 ms plays twice. The third probe has already
// started when the threshold rises to 500, and it stays quiet because the threshold is read when
// its outcome is handled.
TEST_F(WiFiMonitorTest, EverySlowProbeSpikesAndTheThresholdIsReadAtEvaluation) {
    monitor->start();
    report(true);
    for (int i = 0; i < 3; ++i) {
        advanceTo(10.25 + 10 * i);
        if (i == 2) store.wifiLatencyThresholdMs.set(500);
        probe.ready(i, 400);
        queue.runPending();
    }
    EXPECT_EQ(player.requests, std::vector(2, shuffled("wifi_spike")));
}

struct QuietCase {
    std::string name;
    bool connected;
    Configure configure;
};

class WiFiNoProbes : public WiFiMonitorTest, public ::testing::WithParamInterface<QuietCase> {};

// Sixty seconds cover five ticks, from 10.25 to 50.25. The conditions are checked at each tick and
// the timer is left running, so probing can resume without a rebuild.
TEST_P(WiFiNoProbes, StartsNoConnection) {
    if (GetParam().configure) GetParam().configure(store);
    monitor->start();
    report(GetParam().connected);
    advanceTo(60);
    EXPECT_TRUE(probe.started.empty());
    EXPECT_TRUE(monitor->hasProbeTimer()) << "the timer runs whatever the flags say";
}

INSTANTIATE_TEST_SUITE_P(
    Gates, WiFiNoProbes,
    ::testing::Values(QuietCase{"WhileDisconnected", false, nullptr},
                      QuietCase{"LatencySoundOff", true,
                                [](auto& s) { s.wifiLatencySoundEnabled.set(false); }},
                      QuietCase{"WiFiOff", true, [](auto& s) { s.wifiEnabled.set(false); }}),
    [](const auto& info) { return info.param.name; });

// With both path sounds off the state must still settle. The drop at 10.25 settles at 11.75, so
// the ticks at 20.25 and 30.25 start nothing; the reconnect at 30.25 settles at 31.75, in time for
// the tick at 40.25.
TEST_F(WiFiMonitorTest, ProbesStopAfterADropAndResumeAfterASilentReconnect) {
    store.wifiConnectSoundEnabled.set(false);
    store.wifiDisconnectSoundEnabled.set(false);
    monitor->start();
    report(true);
    advanceTo(10.25);
    EXPECT_EQ(probe.started.size(), 1u);
    report(false);
    advanceTo(30.25);
    EXPECT_EQ(probe.started.size(), 1u);
    report(true);
    advanceTo(40.25);
    EXPECT_EQ(probeTimes(), (std::vector<double>{10.25, 40.25}));
    EXPECT_TRUE(player.requests.empty());
}

// With 2 s set at time 0 the probes start at 2.25 and 4.25, less than the five-second time-out
// apart, so the first is still open when the second begins.
TEST_F(WiFiMonitorTest, NewProbeCancelsTheOneInFlight) {
    monitor->start();
    report(true);
    store.wifiPingIntervalSeconds.set(2);
    advanceTo(2.5);
    ASSERT_EQ(probe.started.size(), 1u);
    advanceTo(4.5);
    ASSERT_EQ(probe.started.size(), 2u);
    EXPECT_TRUE(probe.started[0].connection->cancelled);
    EXPECT_FALSE(probe.started[1].connection->cancelled);
}

// The first probe, started at 2.25, would time out at 7.25 while the third, started at 6.25, is in
// flight. A time-out may end only the probe it was made for, so the third can still report its
// spike.
TEST_F(WiFiMonitorTest, LateTimeOutNeverTouchesANewerProbe) {
    monitor->start();
    report(true);
    store.wifiPingIntervalSeconds.set(2);
    advanceTo(6.5);  // probes at 2.5, 4.5 and 6.5
    ASSERT_EQ(probe.started.size(), 3u);
    advanceTo(7.5);  // the first probe's time-out
    EXPECT_FALSE(probe.started[2].connection->cancelled);
    EXPECT_TRUE(monitor->isProbing());
    probe.ready(2, 300);
    queue.runPending();
    EXPECT_EQ(player.requests, std::vector{shuffled("wifi_spike")});
}

// The probe starts at 10.25, so it is given up at 15.25 and not a millisecond sooner. Giving up
// cancels the connection and makes no sound.
TEST_F(WiFiMonitorTest, UnfinishedProbeIsAbandonedAfterFiveSeconds) {
    monitor->start();
    report(true);
    advanceTo(15.249);
    EXPECT_TRUE(monitor->isProbing());
    advanceTo(15.25);
    EXPECT_FALSE(monitor->isProbing());
    EXPECT_TRUE(probe.started[0].connection->cancelled);
    EXPECT_TRUE(player.requests.empty());
}

// The failure arrives from another thread and, like a ready outcome, takes effect only when the
// queue runs. It ends the probe without judging any latency.
TEST_F(WiFiMonitorTest, FailedProbePlaysNothing) {
    monitor->start();
    report(true);
    advanceTo(10.25);
    std::thread([&] { probe.fail(0); }).join();
    queue.runPending();
    EXPECT_FALSE(monitor->isProbing());
    EXPECT_TRUE(player.requests.empty());
}

// Finishing a probe must also cancel its time-out; otherwise the count would stay at two until
// five seconds after the start.
TEST_F(WiFiMonitorTest, FinishedProbeLeavesOnlyTheProbeTimerScheduled) {
    monitor->start();
    report(true);
    advanceTo(10.25);
    ASSERT_EQ(queue.scheduledCount(), 2u);  // the probe timer and the time-out
    probe.ready(0, 20);
    queue.runPending();
    EXPECT_EQ(queue.scheduledCount(), 1u);
}

// The fake calls back before start has returned the connection. Handling that at once would finish
// a probe the monitor has not stored yet, so the outcome has to wait in the queue until start is
// done.
TEST_F(WiFiMonitorTest, OutcomeDeliveredFromInsideStartIsStillQueued) {
    probe.immediate = ProbeOutcome{ProbeOutcome::Kind::ready, 900};
    monitor->start();
    report(true);
    advanceTo(10.25);
    EXPECT_EQ(player.requests, std::vector{shuffled("wifi_spike")});
    EXPECT_FALSE(monitor->isProbing());

    // The same order with a failure: the second probe ends too, and the request count stays at the
    // one spike from before.
    probe.immediate = ProbeOutcome{ProbeOutcome::Kind::failed, 0};
    advanceTo(20.25);
    EXPECT_FALSE(monitor->isProbing());
    EXPECT_EQ(player.requests.size(), 1u);
}

TEST_F(WiFiMonitorTest, StartsOnce) {
    monitor->start();
    monitor->start();
    EXPECT_EQ(path.startCalls, 1);
}

// Stops at a moment when a probe is in flight, a drop is settling and an interval change is
// waiting for its timer, so each kind of pending work is there to be cancelled.
TEST_F(WiFiMonitorTest, StopCancelsEverything) {
    monitor->start();
    report(true);
    advanceTo(10.25);
    report(false);
    store.wifiPingIntervalSeconds.set(20);
    // Must come before stop, because cancel clears the handler that this copies. The reports below
    // then reach the stopped monitor as late deliveries.
    path.keepHandlerAfterCancel();
    monitor->stop();

    EXPECT_EQ(path.cancelCalls, 1);
    EXPECT_TRUE(probe.started[0].connection->cancelled);
    EXPECT_FALSE(monitor->isSettling());
    EXPECT_FALSE(monitor->hasProbeTimer());
    probe.ready(0, 900);
    report(true);
    report(false);
    advanceTo(100);
    EXPECT_EQ(probe.started.size(), 1u);
    EXPECT_TRUE(player.requests.empty());
}

// The fakes still hold the path handler and the probe's callback after the monitor is destroyed.
// Calling them and running the queue must neither reach the dead object nor make a request.
TEST_F(WiFiMonitorTest, CallbacksAfterTheMonitorIsGoneDoNothing) {
    monitor->start();
    report(true);
    advanceTo(10.25);
    path.keepHandlerAfterCancel();
    monitor.reset();
    EXPECT_EQ(path.cancelCalls, 1);
    probe.ready(0, 900);
    path.report(false);
    advanceTo(100);
    EXPECT_TRUE(player.requests.empty());
}

}  // namespace
}  // namespace bellwick::test
