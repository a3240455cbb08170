#pragma once

#include <cstdint>
#include <memory>

#include "platform/MainQueue.h"
#include "platform/NetworkPath.h"
#include "platform/TcpProbe.h"
#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {

// Connect and drop sounds after a settling delay, and latency-spike sounds from periodic TCP
// connection probes while connected. Its state lives on the main thread; the ports may call
// back from any thread.
class WiFiMonitor {
  public:
    static constexpr Duration settlingDelay = std::chrono::milliseconds(1500);
    static constexpr Duration intervalDebounce = std::chrono::milliseconds(250);
    static constexpr Duration probeTimeout = std::chrono::seconds(5);

    WiFiMonitor(SettingsStore& store, SoundRequests& soundPlayer, NetworkPath& path,
                TcpProbe& probe, MainQueue& mainQueue);
    ~WiFiMonitor();
    WiFiMonitor(const WiFiMonitor&) = delete;
    WiFiMonitor& operator=(const WiFiMonitor&) = delete;

    // Once only: path monitoring, and the probe timer 250 ms from now.
    void start();
    void stop();

    // A fresh update is a source's first: it takes the baseline again, as at start.
    void handlePathUpdate(bool connected, bool fresh = false);
    void settlePathChange();
    void restartPingTimer();
    void probeLatency();

    bool wasConnected() const { return wasConnected_; }
    bool latestIsConnected() const { return latestIsConnected_; }
    bool hasEstablishedPathBaseline() const { return hasEstablishedPathBaseline_; }
    bool isSettling() const { return static_cast<bool>(pendingPathWorkItem_); }
    bool hasProbeTimer() const { return static_cast<bool>(pingTimer_); }
    bool isProbing() const { return activeProbe_ != 0; }

  private:
    void intervalChanged(double interval);
    void evaluateLatency(std::uint64_t probe, double latencyMs);
    void probeFinished(std::uint64_t probe);
    void probeTimedOut(std::uint64_t probe);
    void play(const TriggerRow& row);

    SettingsStore& store_;
    SoundRequests& soundPlayer_;
    NetworkPath& path_;
    TcpProbe& probe_;
    MainQueue& mainQueue_;
    const TriggerRow& connectRow_;
    const TriggerRow& dropRow_;
    const TriggerRow& spikeRow_;

    TaskHandle pingTimer_;
    TaskHandle probeTimeout_;
    Subscription pingIntervalCancellable_;
    TaskHandle intervalDebounce_;
    double lastInterval_ = 0;  // the last value let through the duplicate removal
    bool wasConnected_ = true;
    bool latestIsConnected_ = true;
    bool hasEstablishedPathBaseline_ = false;
    std::shared_ptr<ProbeConnection> activeConnection_;
    std::uint64_t activeProbe_ = 0;  // identifies activeConnection_; 0 when none
    std::uint64_t probeCount_ = 0;
    TaskHandle pendingPathWorkItem_;
    bool started_ = false;
    bool stopped_ = false;
    // Work handed over from other threads finds this expired once the monitor is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bellwick
