/*
 * Measures how long a TCP connect to a numeric address takes. start() begins a non-blocking
 * connect and settles it at once if it can; otherwise the connection joins a shared list and one
 * worker thread, created on first need, polls its socket. The mutex guards that list and the stop
 * flag, and an eventfd wakes the worker when either changes or a connect is cancelled. Outcomes
 * are delivered on the thread that reaches them: the caller's in start() and cancel(), the
 * worker's after a poll.
 */
#include "platform/linux/network/SocketTcpProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace bellwick {

class SocketTcpProbe::Connection final : public ProbeConnection {
  public:
    Connection(SocketTcpProbe* owner, std::function<void(ProbeOutcome)> onOutcome)
        : owner_(owner), onOutcome_(std::move(onOutcome)) {}
    ~Connection() override { closeSocket(); }

    void cancel() override {
        // Only a cancel that wins touches the owner. The socket is left for the worker, which
        // wakes up, sees the connection done and closes it.
        if (finish(ProbeOutcome::Kind::cancelled, 0)) owner_->wake();
    }

    // The first outcome wins; later ones (a cancel racing the connect) are dropped.
    bool finish(ProbeOutcome::Kind kind, double latencyMs) {
        // exchange() lets exactly one caller see false, even when two threads arrive together, so
        // the callback is moved out and called only once.
        if (done_.exchange(true)) return false;
        ProbeOutcome outcome;
        outcome.kind = kind;
        outcome.latencyMs = latencyMs;
        auto callback = std::move(onOutcome_);
        if (callback) callback(outcome);
        return true;
    }
    bool done() const { return done_; }

    void closeSocket() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    // Stays -1 until a socket exists, and goes back to -1 on closing, so closeSocket() may be
    // called repeatedly.
    int fd = -1;
    std::chrono::steady_clock::time_point started;

  private:
    SocketTcpProbe* owner_;
    std::function<void(ProbeOutcome)> onOutcome_;
    std::atomic<bool> done_{false};
};

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

SocketTcpProbe::SocketTcpProbe(std::string host, int port) : host_(std::move(host)), port_(port) {}

SocketTcpProbe::~SocketTcpProbe() {
    std::vector<std::shared_ptr<Connection>> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Takes the list under the lock, so the connections can be finished later without holding
        // it.
        left.swap(pending_);
    }
    wake();
    // The worker may be asleep in poll(), so the wake comes before the join. The eventfd is closed
    // only after the join, because the worker polls it.
    if (worker_.joinable()) worker_.join();
    // A connection that the worker settled in the meantime ignores this; the others still get
    // their one outcome.
    for (auto& c : left) c->finish(ProbeOutcome::Kind::cancelled, 0);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void SocketTcpProbe::wake() {
    if (wakeFd_ < 0) return;
    std::uint64_t one = 1;
    // Adds one to the eventfd counter. Several wakes before the worker looks merge into one, which
    // is enough because it goes through the whole list each time.
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

// The caller holds the mutex, so two first starts cannot create two workers. The eventfd comes
// before the thread that polls it; without one, no worker starts and wakeFd_ stays negative.
void SocketTcpProbe::ensureWorker() {
    if (worker_.joinable()) return;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ >= 0) worker_ = std::thread([this] { run(); });
}

std::shared_ptr<ProbeConnection> SocketTcpProbe::start(
    std::function<void(ProbeOutcome)> onOutcome) {
    auto connection = std::make_shared<Connection>(this, std::move(onOutcome));

    // Numeric only: the probe must never wait on (or cause) a name lookup.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    auto service = std::to_string(port_);
    if (::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        connection->finish(ProbeOutcome::Kind::failed, 0);
        return connection;
    }
    connection->fd =
        ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection->fd < 0) {
        ::freeaddrinfo(found);
        connection->finish(ProbeOutcome::Kind::failed, 0);
        return connection;
    }
    // The clock starts right before connect(), so address parsing and socket creation are not
    // counted.
    connection->started = std::chrono::steady_clock::now();
    int rc = ::connect(connection->fd, found->ai_addr, found->ai_addrlen);
    // Saved at once, because freeaddrinfo() may change errno.
    int error = errno;
    ::freeaddrinfo(found);
    if (rc == 0) {
        double latency = millisecondsSince(connection->started);
        connection->closeSocket();
        connection->finish(ProbeOutcome::Kind::ready, latency);
        return connection;
    }
    // EINPROGRESS means the connect goes on in the background; any other error is final.
    if (error != EINPROGRESS) {
        connection->closeSocket();
        connection->finish(ProbeOutcome::Kind::failed, 0);
        return connection;
    }
    {
        std::lock_guard lock(mutex_);
        ensureWorker();
        if (wakeFd_ < 0) {
            connection->closeSocket();
            connection->finish(ProbeOutcome::Kind::failed, 0);
            return connection;
        }
        pending_.push_back(connection);
    }
    // The connection is on the list before the wake, so the worker finds it on its next round.
    wake();
    return connection;
}

void SocketTcpProbe::run() {
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Connection>> watched;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Finished and cancelled connects leave the set here. Only this thread closes the
            // sockets it polls, so a descriptor is never reused under poll().
            for (auto& c : pending_)
                if (c->done()) c->closeSocket();
            std::erase_if(pending_, [](auto& c) { return c->done(); });
            // The copy lets poll() run without the lock, while its shared pointers keep the
            // connections, and so their sockets, alive.
            watched = pending_;
        }
        // Entry 0 is the eventfd, so watched[i] belongs to fds[i + 1].
        fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
        for (auto& c : watched) fds.push_back(pollfd{c->fd, POLLOUT, 0});
        // There is no timeout: a connect nobody answers stays until the system gives up on it or
        // it is cancelled. After EINTR all revents are still 0, so the round does nothing and
        // starts over.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            // Reading resets the counter to 0; otherwise poll() would return at once every time.
            [[maybe_unused]] auto n = ::read(wakeFd_, &count, sizeof count);
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (!fds[i + 1].revents) continue;
            auto& c = watched[i];
            double latency = millisecondsSince(c->started);
            int error = 0;
            socklen_t length = sizeof error;
            // A socket becomes ready whether its connect worked or not; SO_ERROR tells which, with
            // 0 for success and, for example, ECONNREFUSED for a closed port.
            if (::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            // The mutex is not held here, so the callback may start another probe. The finished
            // connection leaves the list at the top of the next round.
            c->finish(error == 0 ? ProbeOutcome::Kind::ready : ProbeOutcome::Kind::failed, latency);
        }
    }
}

}  // namespace bellwick
