#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/linux/network/SocketTcpProbe.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;

// A TCP socket on 127.0.0.1, listening or merely bound (then nobody accepts on its port).
class LoopbackSocket {
  public:
    explicit LoopbackSocket(bool listening, int backlog = 16) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            EXPECT_EQ(::listen(fd_, backlog), 0);
        }
    }
    ~LoopbackSocket() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Outcomes arrive on the probe's worker thread.
class OutcomeBox {
  public:
    std::function<void(ProbeOutcome)> sink() {
        return [this](ProbeOutcome outcome) {
            std::lock_guard lock(mutex_);
            outcomes_.push_back(outcome);
            arrived_.notify_all();
        };
    }
    std::optional<ProbeOutcome> wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, limit, [&] { return !outcomes_.empty(); }))
            return std::nullopt;
        return outcomes_.front();
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return outcomes_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ProbeOutcome> outcomes_;
};

TEST(SocketTcpProbe, ListeningPortIsReadyWithItsLatency) {
    LoopbackSocket listener(true);
    SocketTcpProbe probe("127.0.0.1", listener.port());
    OutcomeBox box;
    auto connection = probe.start(box.sink());
    auto outcome = box.wait(3000ms);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ProbeOutcome::Kind::ready);
    EXPECT_GE(outcome->latencyMs, 0.0);
    EXPECT_LT(outcome->latencyMs, 3000.0);
    connection->cancel();  // after the outcome: nothing more is reported
    EXPECT_EQ(box.count(), 1u);
}

TEST(SocketTcpProbe, ClosedPortAndUnusableTargetsFail) {
    int closedPort = LoopbackSocket(false).port();
    struct Case {
        const char* host;
        int port;
    };
    // A name is refused rather than looked up: the probe must never cause a DNS query.
    for (auto c : {Case{"127.0.0.1", closedPort}, Case{"localhost", closedPort},
                   Case{"not an address", 53}}) {
        SCOPED_TRACE(c.host);
        SocketTcpProbe probe(c.host, c.port);
        OutcomeBox box;
        auto connection = probe.start(box.sink());
        auto outcome = box.wait(3000ms);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, ProbeOutcome::Kind::failed);
    }
}

// Fills the accept queue of a listener nobody accepts on, until a connect no longer completes:
// the kernel then drops further handshakes, as a black-holed route would.
std::vector<int> fillBacklog(int port) {
    std::vector<int> clients;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    for (int i = 0; i < 64; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        clients.push_back(fd);
        // Non-blocking: it is under way, and the poll below tells how it went.
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 200) == 0) break;
    }
    return clients;
}

TEST(SocketTcpProbe, UnansweredConnectWaitsForTheCallersTimeOutAndCancels) {
    LoopbackSocket listener(true, 0);
    auto clients = fillBacklog(listener.port());
    SocketTcpProbe probe("127.0.0.1", listener.port());
    OutcomeBox box;
    auto started = std::chrono::steady_clock::now();
    auto connection = probe.start(box.sink());
    // The probe's time-out belongs to its caller; five real seconds pass without an outcome.
    EXPECT_FALSE(box.wait(5000ms));
    connection->cancel();
    auto outcome = box.wait(1000ms);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ProbeOutcome::Kind::cancelled);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 5000ms);
    connection->cancel();
    EXPECT_EQ(box.count(), 1u);
    for (int fd : clients) ::close(fd);
}

TEST(SocketTcpProbe, ProbesInFlightAtDestructionAreCancelled) {
    LoopbackSocket listener(true, 0);
    auto clients = fillBacklog(listener.port());
    OutcomeBox box;
    std::shared_ptr<ProbeConnection> connection;
    {
        SocketTcpProbe probe("127.0.0.1", listener.port());
        connection = probe.start(box.sink());
    }
    auto outcome = box.wait(1000ms);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ProbeOutcome::Kind::cancelled);
    connection->cancel();  // the probe is gone; the handle stays harmless
    for (int fd : clients) ::close(fd);
}

}  // namespace
}  // namespace bellwick
