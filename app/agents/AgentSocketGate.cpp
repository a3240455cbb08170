/*
 * Decides which connections and lines of the agent socket get through, and reports the rest.
 * admit() gives a connection its id; received() then cuts its bytes into lines, and each line
 * passes the connection's rate limit and the parser before it is delivered. Refusals meet in
 * dropped(), where the pending summary task also marks that a quiet spell is not yet over. Nothing
 * is locked, so the calls and the queued report must share one thread.
 */
#include "agents/AgentSocketGate.h"

#include <algorithm>

namespace bellwick {
namespace {

// Dropped lines are summed over this long before they are logged again.
constexpr Duration reportInterval = std::chrono::seconds(10);

}  // namespace

AgentSocketGate::AgentSocketGate(Clock& clock, MainQueue& queue, Log* log, unsigned ownUid,
                                 Deliver deliver, AgentSocketLimits limits,
                                 std::span<const AgentRow> rows)
    : clock_(clock),
      queue_(queue),
      log_(log),
      ownUid_(ownUid),
      deliver_(std::move(deliver)),
      limits_(limits),
      rows_(rows),
      accepts_(limits.acceptBurst, limits.acceptsPerSecond, clock.now()) {}

// The queued report holds a bare `this` and must not run once the gate is gone.
AgentSocketGate::~AgentSocketGate() { summary_.cancel(); }

// The token is taken in admit(), before the uid check, so a refused peer uses one up too.
bool AgentSocketGate::mayAccept() { return accepts_.available(clock_.now()); }

Duration AgentSocketGate::acceptDelay() { return accepts_.untilNext(clock_.now()); }

AgentSocketGate::Admission AgentSocketGate::admit(std::optional<unsigned> peerUid) {
    const TimePoint now = clock_.now();
    Admission admission;
    (void)accepts_.take(now);
    if (!peerUid || (*peerUid != ownUid_ && *peerUid != 0)) {
        dropped("connection", peerUid ? "uid " + std::to_string(*peerUid) : "peer unknown");
        return admission;
    }
    // The second test keeps min_element off an empty map: with a limit of 0, one connection is
    // still kept.
    if (connections_.size() >= limits_.connections && !connections_.empty()) {
        // The one silent longest is most likely held open for nothing.
        const auto oldest = std::min_element(
            connections_.begin(), connections_.end(),
            [](const auto& a, const auto& b) { return a.second.lastHeard < b.second.lastHeard; });
        admission.evicted = oldest->first;
        connections_.erase(oldest);
        dropped("connection", "silent longest, for a new one");
    }
    // Ids count up and are not handed out again, so late bytes or a late closed() for an evicted
    // connection find no entry and do nothing.
    const ConnectionId id = nextId_++;
    connections_.emplace(
        id, Connection{{}, TokenBucket(limits_.lineBurst, limits_.linesPerSecond, now), now});
    admission.admitted = id;
    return admission;
}

void AgentSocketGate::received(ConnectionId id, std::string_view bytes) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    // This reference stays in use while append() calls line() and deliver_, so the handler must
    // not close this connection or admit one that could evict it.
    Connection& connection = it->second;
    connection.lastHeard = clock_.now();
    const std::size_t overLong =
        connection.lines.append(bytes, [&](std::string_view text) { line(connection, text); });
    // Over-long lines never reach line(), so they are counted here and take nothing from the line
    // rate.
    if (overLong > 0) dropped("line", "over-long line", overLong);
}

void AgentSocketGate::line(Connection& connection, std::string_view text) {
    if (text.empty() || text == "\r") return;  // a blank line says nothing
    // Before parsing: a flood costs no more than counting it.
    if (!connection.rate.take(clock_.now())) {
        dropped("line", "over the rate");
        return;
    }
    std::string_view problem;
    const auto parsed = AgentLine::parse(text, rows_, &problem);
    if (!parsed) {
        dropped("line", std::string(problem));
        return;
    }
    deliver_(*parsed);
}

void AgentSocketGate::closed(ConnectionId id) { connections_.erase(id); }

void AgentSocketGate::dropped(std::string_view what, std::string why, std::size_t count) {
    // Without a log no report is ever queued, so report() can use log_ unchecked.
    if (!log_) return;
    if (!summary_) {
        log_->write("Bellwick: agent socket: dropped a " + std::string(what) + ": " + why);
        // Whatever follows in the next while is summed up then.
        summary_ = queue_.postAfter(reportInterval, [this] { report(); });
        return;
    }
    drops_[std::move(why)] += count;
}

void AgentSocketGate::report() {
    // Emptying the handle lets the next drop be logged at once if nothing was counted meanwhile.
    // For drops at 0, 3 and 5 s, the first is logged at once and the other two at 10 s; if none
    // follow by 20 s, the spell ends.
    summary_ = {};
    if (drops_.empty()) return;
    std::string text = "Bellwick: agent socket: dropped in the last 10 s:";
    const char* separator = " ";
    for (const auto& [why, count] : drops_) {
        text += separator + why + " (" + std::to_string(count) + ")";
        separator = ", ";
    }
    drops_.clear();
    log_->write(text);
    summary_ = queue_.postAfter(reportInterval, [this] { report(); });
}

}  // namespace bellwick
