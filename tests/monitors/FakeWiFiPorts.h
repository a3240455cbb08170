#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/NetworkPath.h"
#include "platform/TcpProbe.h"

namespace bellwick::test {

// A Wi-Fi path whose updates the test reports, from whichever thread it likes.
class FakeNetworkPath final : public NetworkPath {
  public:
    void start(std::function<void(PathUpdate)> onUpdate) override {
        ++startCalls;
        onUpdate_ = std::move(onUpdate);
    }
    void cancel() override {
        ++cancelCalls;
        onUpdate_ = nullptr;
    }
    // Calls the handler even after cancel, as a late delivery from another thread would.
    void report(bool connected, bool fresh = false) {
        if (onUpdate_)
            onUpdate_({connected, fresh});
        else if (lastHandler_)
            lastHandler_({connected, fresh});
    }
    void keepHandlerAfterCancel() { lastHandler_ = onUpdate_; }

    int startCalls = 0;
    int cancelCalls = 0;

  private:
    std::function<void(PathUpdate)> onUpdate_;
    std::function<void(PathUpdate)> lastHandler_;
};

// Probe connections that finish when the test says so.
class FakeTcpProbe final : public TcpProbe {
  public:
    struct Connection final : ProbeConnection {
        void cancel() override { cancelled = true; }
        bool cancelled = false;
    };
    struct Started {
        TimePoint at;
        std::shared_ptr<Connection> connection;
        std::function<void(ProbeOutcome)> onOutcome;
    };

    explicit FakeTcpProbe(const Clock& clock) : clock_(clock) {}

    std::shared_ptr<ProbeConnection> start(std::function<void(ProbeOutcome)> onOutcome) override {
        auto connection = std::make_shared<Connection>();
        if (immediate) onOutcome(*immediate);
        started.push_back({clock_.now(), connection, std::move(onOutcome)});
        return connection;
    }

    void ready(std::size_t i, double latencyMs) {
        started.at(i).onOutcome({ProbeOutcome::Kind::ready, latencyMs});
    }
    void fail(std::size_t i) { started.at(i).onOutcome({ProbeOutcome::Kind::failed, 0}); }

    std::vector<Started> started;
    std::optional<ProbeOutcome> immediate;  // delivered from inside start()

  private:
    const Clock& clock_;
};

}  // namespace bellwick::test
