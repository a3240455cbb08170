#pragma once

#include <functional>
#include <memory>

namespace bellwick {

struct ProbeOutcome {
    enum class Kind { ready, failed, cancelled };
    Kind kind = Kind::failed;
    double latencyMs = 0;  // from just before the connect to ready
};

// One probe connection in flight; cancelling closes it.
class ProbeConnection {
  public:
    virtual ~ProbeConnection() = default;
    virtual void cancel() = 0;
};

// TCP connections to the probe target, whose address the adapter holds.
class TcpProbe {
  public:
    virtual ~TcpProbe() = default;
    // Starts a connection; onOutcome is called once, from any thread.
    virtual std::shared_ptr<ProbeConnection> start(std::function<void(ProbeOutcome)> onOutcome) = 0;
};

}  // namespace bellwick
