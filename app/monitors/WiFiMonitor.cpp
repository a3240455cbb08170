#include "monitors/WiFiMonitor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace bellwick {
namespace {

// The interval comes from a user-editable file: a value that is not a positive number builds
// no timer, and tiny ones would hammer the probe target.
constexpr double minimumProbeSeconds = 1.0;
constexpr double maximumProbeSeconds = 24.0 * 60 * 60;

std::optional<Duration> probeInterval(double s) {
    if (!(s > 0) || std::isinf(s)) return std::nullopt;
    return seconds(std::clamp(s, minimumProbeSeconds, maximumProbeSeconds));
}

}  // namespace

WiFiMonitor::WiFiMonitor(SettingsStore& store, SoundRequests& soundPlayer, NetworkPath& path,
                         TcpProbe& probe, MainQueue& mainQueue)
    : store_(store),
      soundPlayer_(soundPlayer),
      path_(path),
      probe_(probe),
      mainQueue_(mainQueue),
      connectRow_(trigger("wifi_connect")),
      dropRow_(trigger("wifi_drop")),
      spikeRow_(trigger("wifi_spike")) {}

WiFiMonitor::~WiFiMonitor() {
    stop();
    alive_.reset();
}

void WiFiMonitor::start() {
    if (started_) return;
    started_ = true;

    std::weak_ptr<bool> alive = alive_;
    MainQueue& queue = mainQueue_;
    path_.start([this, alive, &queue](PathUpdate update) {
        queue.post([this, alive, update] {
            if (alive.lock()) handlePathUpdate(update.connected, update.fresh);
        });
    });

    pingIntervalCancellable_.reset();
    intervalDebounce_.reset();
    // The current value counts as delivered, so the timer is built once the debounce is quiet.
    lastInterval_ = store_.wifiPingIntervalSeconds.get();
    intervalDebounce_ = mainQueue_.postAfter(intervalDebounce, [this] {
        intervalDebounce_ = TaskHandle();
        restartPingTimer();
    });
    pingIntervalCancellable_ =
        store_.wifiPingIntervalSeconds.subscribe([this](const double& v) { intervalChanged(v); });
}

void WiFiMonitor::intervalChanged(double interval) {
    if (interval == lastInterval_) return;
    lastInterval_ = interval;
    intervalDebounce_.reset();
    intervalDebounce_ = mainQueue_.postAfter(intervalDebounce, [this] {
        intervalDebounce_ = TaskHandle();
        restartPingTimer();
    });
}

void WiFiMonitor::stop() {
    const bool wasRunning = started_ && !stopped_;
    stopped_ = true;
    pingIntervalCancellable_.reset();
    intervalDebounce_.reset();
    pendingPathWorkItem_.reset();
    if (wasRunning) path_.cancel();
    pingTimer_.reset();
    probeTimeout_.reset();
    if (activeConnection_) activeConnection_->cancel();
    activeConnection_.reset();
    activeProbe_ = 0;
}

void WiFiMonitor::handlePathUpdate(bool connected, bool fresh) {
    // Updates already queued when the monitor stopped are stale.
    if (stopped_) return;
    // A new source (the network daemon restarted, came or went) shows where the path stands;
    // that is no change, whatever the old source said last.
    if (fresh) {
        hasEstablishedPathBaseline_ = false;
        pendingPathWorkItem_.reset();
    }
    if (!store_.wifiEnabled.get()) return;
    latestIsConnected_ = connected;
    if (!hasEstablishedPathBaseline_) {
        hasEstablishedPathBaseline_ = true;
        wasConnected_ = connected;
        return;
    }
    if (!pendingPathWorkItem_ && connected != wasConnected_) {
        pendingPathWorkItem_ = mainQueue_.postAfter(settlingDelay, [this] { settlePathChange(); });
    }
}

void WiFiMonitor::settlePathChange() {
    pendingPathWorkItem_ = TaskHandle();
    if (latestIsConnected_ == wasConnected_) return;
    if (latestIsConnected_) {
        if (store_.wifiConnectSoundEnabled.get()) play(connectRow_);
    } else {
        if (store_.wifiDisconnectSoundEnabled.get()) play(dropRow_);
    }
    wasConnected_ = latestIsConnected_;
}

void WiFiMonitor::restartPingTimer() {
    pingTimer_.reset();
    auto interval = probeInterval(store_.wifiPingIntervalSeconds.get());
    if (!interval) return;
    pingTimer_ = mainQueue_.repeatEvery(*interval, [this] { probeLatency(); });
}

void WiFiMonitor::probeLatency() {
    if (!store_.wifiEnabled.get() || !store_.wifiLatencySoundEnabled.get() || !wasConnected_)
        return;
    if (activeConnection_) activeConnection_->cancel();
    activeConnection_.reset();

    const std::uint64_t probe = ++probeCount_;
    activeProbe_ = probe;
    std::weak_ptr<bool> alive = alive_;
    MainQueue& queue = mainQueue_;
    // The outcome may come from any thread, even from inside start(): it is always queued.
    activeConnection_ = probe_.start([this, alive, &queue, probe](ProbeOutcome outcome) {
        switch (outcome.kind) {
            case ProbeOutcome::Kind::ready:
                queue.post([this, alive, probe, ms = outcome.latencyMs] {
                    if (alive.lock()) evaluateLatency(probe, ms);
                });
                break;
            case ProbeOutcome::Kind::failed:
                queue.post([this, alive, probe] {
                    if (alive.lock()) probeFinished(probe);
                });
                break;
            case ProbeOutcome::Kind::cancelled:
                break;
        }
    });
    // The time-out checks which probe is active, so it never touches a newer one; it is
    // cancelled once its probe ends so an idle machine is not woken for nothing.
    probeTimeout_.reset();
    probeTimeout_ = mainQueue_.postAfter(probeTimeout, [this, alive, probe] {
        if (alive.lock()) probeTimedOut(probe);
    });
}

void WiFiMonitor::evaluateLatency(std::uint64_t probe, double latencyMs) {
    if (stopped_) return;
    probeFinished(probe);
    if (latencyMs > store_.wifiLatencyThresholdMs.get()) play(spikeRow_);
}

void WiFiMonitor::probeFinished(std::uint64_t probe) {
    if (probe != activeProbe_) return;
    probeTimeout_.reset();
    if (activeConnection_) activeConnection_->cancel();
    activeConnection_.reset();
    activeProbe_ = 0;
}

void WiFiMonitor::probeTimedOut(std::uint64_t probe) { probeFinished(probe); }

void WiFiMonitor::play(const TriggerRow& row) { playTrigger(soundPlayer_, store_, row); }

}  // namespace bellwick
