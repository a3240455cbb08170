#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/TcpProbe.h"

namespace bellwick {

// Non-blocking TCP connects to one numeric address. One worker thread waits in poll() for all
// connects in flight and sleeps without a time-out while none is; the caller owns the
// time-out and cancels.
class SocketTcpProbe final : public TcpProbe {
  public:
    SocketTcpProbe(std::string host, int port);
    ~SocketTcpProbe() override;
    SocketTcpProbe(const SocketTcpProbe&) = delete;
    SocketTcpProbe& operator=(const SocketTcpProbe&) = delete;

    std::shared_ptr<ProbeConnection> start(std::function<void(ProbeOutcome)> onOutcome) override;

    class Connection;

  private:
    void run();
    void wake();
    void ensureWorker();

    std::string host_;
    int port_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> pending_;
    std::thread worker_;
    int wakeFd_ = -1;
    bool stopping_ = false;
};

}  // namespace bellwick
