#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agents/AgentLine.h"
#include "agents/AgentLineBuffer.h"
#include "agents/TokenBucket.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

namespace bellwick {

// How much the agent socket takes. A hook run is one connection with one line; these leave
// room for many agents on many machines and none for a runaway. Taking a connection costs a
// few microseconds: the accept rate bounds what a connection flood costs, and is high enough
// that the kernel's queue of 128 drains in some 30 ms, so a real hook run caught behind one is
// still heard promptly.
struct AgentSocketLimits {
    std::size_t connections = 64;    // open at once; a new one closes the longest silent
    double acceptBurst = 512;        // connections accepted at once,
    double acceptsPerSecond = 4096;  // then this many a second
    double lineBurst = 8;            // lines of one connection at once,
    double linesPerSecond = 4;       // then this many a second
};

// Every decision of the agent socket, apart from the socket itself: who may connect, how many
// connections stay open, how fast each may send, and which lines are events. Its owner reads
// the bytes and closes what it is told to; a line can only ever become an event handed to
// `deliver`. Main thread only.
class AgentSocketGate {
  public:
    using ConnectionId = std::uint64_t;
    using Deliver = std::function<void(const AgentLine&)>;

    struct Admission {
        std::optional<ConnectionId> admitted;  // none: close the new connection
        std::optional<ConnectionId> evicted;   // a connection to close for it
    };

    AgentSocketGate(Clock& clock, MainQueue& queue, Log* log, unsigned ownUid, Deliver deliver,
                    AgentSocketLimits limits = {}, std::span<const AgentRow> rows = agentTable());
    ~AgentSocketGate();
    AgentSocketGate(const AgentSocketGate&) = delete;
    AgentSocketGate& operator=(const AgentSocketGate&) = delete;

    // Whether a connection may be accepted now; otherwise acceptDelay() says when.
    bool mayAccept();
    Duration acceptDelay();

    // A connection just accepted, from a peer of this uid (none: it could not be told). Only
    // the app's own uid and root are let in.
    Admission admit(std::optional<unsigned> peerUid);
    // Bytes read from a connection.
    void received(ConnectionId id, std::string_view bytes);
    // The connection has ended.
    void closed(ConnectionId id);

    std::size_t openConnections() const { return connections_.size(); }

  private:
    struct Connection {
        AgentLineBuffer lines;
        TokenBucket rate;
        TimePoint lastHeard;
    };

    void line(Connection& connection, std::string_view text);
    // Counts a dropped line or connection; the first of a quiet spell is logged at once, the
    // rest in one summary a little later.
    void dropped(std::string_view what, std::string why, std::size_t count = 1);
    void report();

    Clock& clock_;
    MainQueue& queue_;
    Log* log_;
    unsigned ownUid_;
    Deliver deliver_;
    AgentSocketLimits limits_;
    std::span<const AgentRow> rows_;
    TokenBucket accepts_;
    std::map<ConnectionId, Connection> connections_;
    ConnectionId nextId_ = 1;
    std::map<std::string, std::size_t> drops_;  // by why
    TaskHandle summary_;
};

}  // namespace bellwick
