/*
 * Records agent signals on a bus through three sd-bus matches whose handlers run only while
 * runUntil pumps the connection. One handler stores each signal with its sender, one notes names
 * that left the bus, one notes sentinels that came back. collect ties them together: it pumps
 * until enough signals are in, then until their senders are gone, then until its own sentinel
 * returns, and hands over what was stored. All of it works on one connection and shares the
 * observer's fields without locks, so it belongs to one thread.
 */
#include "BusObserver.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace bellwick::test {
namespace {

constexpr const char* kSentinelPath = "/com/bellwick/test";

}  // namespace

BusObserver::BusObserver(const std::string& address) {
    // Address and bus-client mode must be set before the start; client mode makes sd-bus greet the
    // broker, which it must do before it may add matches.
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
        sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0) {
        throw std::runtime_error("cannot connect to " + address);
    }
    const struct {
        const char* rule;
        sd_bus_message_handler_t handler;
    } matches[] = {
        {"type='signal',path='/com/bellwick/agent'", &BusObserver::onAgentSignal},
        {"type='signal',path='/com/bellwick/test',interface='com.bellwick.test',member='Sentinel'",
         &BusObserver::onSentinel},
        {"type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'",
         &BusObserver::onOwnerChange},
    };
    // Adding a match waits for the broker's answer, so a signal sent after construction is not
    // missed.
    for (const auto& match : matches) {
        sd_bus_slot* slot = nullptr;
        if (sd_bus_add_match(bus_, &slot, match.rule, match.handler, this) < 0) {
            throw std::runtime_error(std::string("cannot add match ") + match.rule);
        }
        slots_.push_back(slot);
    }
}

BusObserver::~BusObserver() {
    // Each slot holds a reference to the bus, so the slots go first.
    for (auto* slot : slots_) sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus_);
}

int BusObserver::onAgentSignal(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& observer = *static_cast<BusObserver*>(self);
    const char* interface = sd_bus_message_get_interface(message);
    const char* member = sd_bus_message_get_member(message);
    const char* signature = sd_bus_message_get_signature(message, 1);
    AgentSignal seen{interface ? interface : "", member ? member : "", signature ? signature : ""};
    // Any other signature is still recorded, with no fields, so that a comparison can show it.
    if (seen.signature == "a{ss}" &&
        sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{ss}") > 0) {
        const char* key = nullptr;
        const char* value = nullptr;
        while (sd_bus_message_read(message, "{ss}", &key, &value) > 0) seen.fields[key] = value;
    }
    observer.seen_.push_back(std::move(seen));
    if (const char* sender = sd_bus_message_get_sender(message)) observer.senders_.insert(sender);
    return 0;
}

int BusObserver::onSentinel(sd_bus_message* message, void* self, sd_bus_error*) {
    std::uint64_t number = 0;
    if (sd_bus_message_read(message, "t", &number) >= 0) {
        static_cast<BusObserver*>(self)->sentinelsSeen_ = number;
    }
    return 0;
}

int BusObserver::onOwnerChange(sd_bus_message* message, void* self, sd_bus_error*) {
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    // An empty new owner means the name was given up; a name just acquired has one and is skipped.
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) >= 0 && newOwner &&
        *newOwner == '\0') {
        static_cast<BusObserver*>(self)->gone_.insert(name);
    }
    return 0;
}

template <typename Done>
bool BusObserver::runUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        const int processed = sd_bus_process(bus_, nullptr);
        if (processed < 0) throw std::runtime_error("observer lost the bus");
        // More messages may be queued, so test the condition again before sleeping.
        if (processed > 0) continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        sd_bus_wait(bus_, static_cast<std::uint64_t>(left.count()));
    }
    return true;
}

std::vector<AgentSignal> BusObserver::collect(std::size_t expected) {
    // A timeout here is not an error: the caller gets fewer signals than expected and its
    // comparison shows it.
    runUntil([&] { return seen_.size() >= expected; });
    runUntil([&] {
        for (const auto& sender : senders_) {
            if (!gone_.contains(sender)) return false;
        }
        return true;
    });
    // Numbers only grow, so a late sentinel 1 cannot end the wait for sentinel 2.
    const std::uint64_t sentinel = ++sentinelsSent_;
    if (sd_bus_emit_signal(bus_, kSentinelPath, "com.bellwick.test", "Sentinel", "t", sentinel) <
            0 ||
        !runUntil([&] { return sentinelsSeen_ >= sentinel; })) {
        throw std::runtime_error("sentinel did not come back");
    }
    senders_.clear();
    return std::exchange(seen_, {});
}

}  // namespace bellwick::test
