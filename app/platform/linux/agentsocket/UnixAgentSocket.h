#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agents/AgentSocketGate.h"
#include "platform/AgentBus.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

namespace bellwick {

// The agent socket: a unix stream socket, 0600 in a folder of 0700, that the hook tool of this
// desktop, of a machine reached over ssh (a forwarded socket) or of a container (a bind mount)
// writes its events to, one line each. What it lets in and what a line may say is the gate's
// business; this only moves bytes. It listens while anything observes, and its file goes with
// the last observation. Main thread only.
class UnixAgentSocket final : public AgentBus {
  public:
    // $XDG_RUNTIME_DIR/bellwick/agent.sock; none without a runtime folder to put it in.
    static std::optional<std::filesystem::path> defaultPath();
    // Makes the socket's folder when it is missing: it must be a folder, no link, ours, and it
    // is made 0700. False with the reason otherwise.
    static bool prepareFolder(const std::filesystem::path& folder, std::string& error);

    UnixAgentSocket(std::filesystem::path path, MainQueue& queue, Clock& clock, Log* log,
                    AgentSocketLimits limits = {});
    ~UnixAgentSocket() override;
    UnixAgentSocket(const UnixAgentSocket&) = delete;
    UnixAgentSocket& operator=(const UnixAgentSocket&) = delete;

    // The first observation makes the socket; false when it cannot be made.
    bool addObserver(const std::string& name, Handler handler) override;
    // Closes every connection and the socket, and removes its file when it is still ours.
    void removeAllObservers() override;

    bool isListening() const { return listener_ >= 0; }
    const std::filesystem::path& path() const { return path_; }
    std::size_t openConnections() const { return connections_.size(); }

  private:
    using ConnectionId = AgentSocketGate::ConnectionId;
    struct Connection {
        int fd = -1;
        TaskHandle watch;
    };

    bool listen();
    void stopListening();
    void acceptSome();
    void pauseAccepting();
    // Reads what the connection has, up to a share per turn; false once it is closed.
    bool readFrom(ConnectionId id);
    void close(ConnectionId id);
    void deliver(const AgentLine& line);
    void fail(const std::string& what);

    std::filesystem::path path_;
    MainQueue& queue_;
    Log* log_;
    AgentSocketGate gate_;
    std::map<std::string, std::vector<Handler>> observers_;
    int listener_ = -1;
    TaskHandle listenerWatch_;
    TaskHandle resume_;
    // The socket file this run made, to be sure it is ours when removing it.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::map<ConnectionId, Connection> connections_;
};

}  // namespace bellwick
