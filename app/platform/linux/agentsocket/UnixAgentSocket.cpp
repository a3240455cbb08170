#include "platform/linux/agentsocket/UnixAgentSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bellwick {
namespace {

namespace fs = std::filesystem;

// Work per turn of the event loop, so that a flood leaves the loop its turn: connections
// taken, and bytes read from one connection.
constexpr int acceptsPerTurn = 32;
constexpr std::size_t bytesPerTurn = std::size_t{16} * 1024;
// A queue of connections the kernel holds for us while we are busy.
constexpr int backlog = 128;

std::string reason() { return std::strerror(errno); }

std::optional<unsigned> peerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

}  // namespace

bool UnixAgentSocket::prepareFolder(const fs::path& folder, std::string& error) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + folder.string() + ": " + reason();
        return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = folder.string() + " is not a folder: " + reason();
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
    if (!ok) error = folder.string() + " belongs to another user";
    if (ok && (info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        error = "cannot make " + folder.string() + " private: " + reason();
        ok = false;
    }
    ::close(fd);
    return ok;
}

std::optional<fs::path> UnixAgentSocket::defaultPath() {
    fs::path runtime;
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
        runtime = value;
    } else {
        // Where pam_systemd puts it when the variable did not reach us.
        runtime = "/run/user/" + std::to_string(::geteuid());
        std::error_code ec;
        if (!fs::is_directory(runtime, ec)) return std::nullopt;
    }
    return runtime / "bellwick" / "agent.sock";
}

UnixAgentSocket::UnixAgentSocket(fs::path path, MainQueue& queue, Clock& clock, Log* log,
                                 AgentSocketLimits limits)
    : path_(std::move(path)),
      queue_(queue),
      log_(log),
      gate_(
          clock, queue, log, ::geteuid(), [this](const AgentLine& line) { deliver(line); },
          limits) {}

UnixAgentSocket::~UnixAgentSocket() { stopListening(); }

bool UnixAgentSocket::addObserver(const std::string& name, Handler handler) {
    if (!isListening() && !listen()) return false;
    observers_[name].push_back(std::move(handler));
    return true;
}

void UnixAgentSocket::removeAllObservers() {
    observers_.clear();
    stopListening();
}

void UnixAgentSocket::fail(const std::string& what) {
    if (log_) log_->write("Bellwick: no agent socket: " + what);
}

bool UnixAgentSocket::listen() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = path_.native();
    if (name.empty() || name.size() >= sizeof address.sun_path) {
        fail("the path " + name + " is too long for a socket");
        return false;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    std::string error;
    if (!prepareFolder(path_.parent_path(), error)) {
        fail(error);
        return false;
    }
    // What is left there is a stale socket of an earlier run (the folder is ours alone).
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
        fail("cannot replace " + name + ": " + reason());
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fail(reason());
        return false;
    }
    struct stat info {};
    // Nobody can connect before listen(), so the mode is right before anyone could.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(name.c_str(), 0600) != 0 || ::stat(name.c_str(), &info) != 0 ||
        ::listen(fd, backlog) != 0) {
        fail("cannot listen on " + name + ": " + reason());
        ::close(fd);
        return false;
    }
    listener_ = fd;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    listenerWatch_ = queue_.watchReadable(listener_, [this] { acceptSome(); });
    return true;
}

void UnixAgentSocket::stopListening() {
    resume_.reset();
    listenerWatch_.reset();
    while (!connections_.empty()) close(connections_.begin()->first);
    if (listener_ < 0) return;
    ::close(listener_);
    listener_ = -1;
    // A later run may have made a socket of its own there by now.
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_)
        ::unlink(path_.c_str());
}

void UnixAgentSocket::acceptSome() {
    for (int i = 0; i < acceptsPerTurn; ++i) {
        if (!gate_.mayAccept()) {
            pauseAccepting();
            return;
        }
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // none waiting, or the peer gave up already
        const auto admission = gate_.admit(peerUid(fd));
        if (admission.evicted) close(*admission.evicted);
        if (!admission.admitted) {
            ::close(fd);
            continue;
        }
        const ConnectionId id = *admission.admitted;
        connections_[id].fd = fd;
        // A hook has written its line before we get here: most connections end right away.
        if (readFrom(id))
            connections_[id].watch = queue_.watchReadable(fd, [this, id] { readFrom(id); });
    }
}

void UnixAgentSocket::pauseAccepting() {
    // New connections wait in the kernel's queue meanwhile, or are refused when it is full.
    listenerWatch_.reset();
    resume_ = queue_.postAfter(gate_.acceptDelay(), [this] {
        resume_ = {};
        listenerWatch_ = queue_.watchReadable(listener_, [this] { acceptSome(); });
        acceptSome();
    });
}

bool UnixAgentSocket::readFrom(ConnectionId id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return false;
    const int fd = it->second.fd;
    std::array<char, 4096> buffer;
    for (std::size_t total = 0; total < bytesPerTurn;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            gate_.received(id, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
            // Delivering may have closed everything.
            if (!connections_.contains(id)) return false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        close(id);  // the end, or an error
        return false;
    }
    return true;
}

void UnixAgentSocket::close(ConnectionId id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    it->second.watch.reset();
    ::close(it->second.fd);
    connections_.erase(it);
    gate_.closed(id);
}

void UnixAgentSocket::deliver(const AgentLine& line) {
    const auto it = observers_.find(notificationName(*line.agent, *line.event));
    if (it == observers_.end()) return;
    // A handler may end every observation, this one included.
    const auto handlers = it->second;
    for (const auto& handler : handlers) handler(line.context);
}

}  // namespace bellwick
