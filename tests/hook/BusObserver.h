#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

namespace bellwick::test {

// One signal seen on the agent object path.
struct AgentSignal {
    std::string interface;
    std::string member;
    std::string signature;
    // Its a{ss} argument. Left out of comparisons: it holds the sender's parent process.
    std::map<std::string, std::string> fields = {};

    bool operator==(const AgentSignal& other) const {
        return interface == other.interface && member == other.member &&
               signature == other.signature;
    }
};

inline std::ostream& operator<<(std::ostream& out, const AgentSignal& signal) {
    return out << signal.interface << "." << signal.member << "(" << signal.signature << ")";
}

// Records every signal sent to /com/bellwick/agent on a bus.
class BusObserver {
  public:
    explicit BusObserver(const std::string& address);
    ~BusObserver();
    BusObserver(const BusObserver&) = delete;
    BusObserver& operator=(const BusObserver&) = delete;

    // The agent signals that arrived since the last call. Waits for `expected` of them, then
    // for their senders to leave the bus, then sends a sentinel of its own: whatever came
    // before the sentinel is all there was.
    std::vector<AgentSignal> collect(std::size_t expected);

  private:
    static int onAgentSignal(sd_bus_message* message, void* self, sd_bus_error* error);
    static int onSentinel(sd_bus_message* message, void* self, sd_bus_error* error);
    static int onOwnerChange(sd_bus_message* message, void* self, sd_bus_error* error);
    // Runs the bus until `done` or ten seconds; false on timeout.
    template <typename Done>
    bool runUntil(Done done);

    sd_bus* bus_ = nullptr;
    std::vector<sd_bus_slot*> slots_;
    std::vector<AgentSignal> seen_;
    std::set<std::string> senders_;
    std::set<std::string> gone_;
    std::uint64_t sentinelsSent_ = 0;
    std::uint64_t sentinelsSeen_ = 0;
};

}  // namespace bellwick::test
