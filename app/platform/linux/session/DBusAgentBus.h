#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AgentBus.h"

typedef struct sd_bus sd_bus;
typedef struct sd_bus_slot sd_bus_slot;
class QSocketNotifier;
class QTimer;

namespace bellwick {

// Agent notifications as D-Bus signals on the session bus: object path /com/bellwick/agent,
// interface = the name without its last segment, member = the last segment, and an optional
// a{ss} argument with the event's fields. Handlers run on the thread that created the bus.
//
// The signals come over a connection of their own, read on that thread for at most a few
// milliseconds per turn of its event loop: a flood waits in the bus and the socket, not in
// our memory, and neither the event loop nor the application's own bus connection queues
// behind it.
class DBusAgentBus final : public AgentBus {
  public:
    static constexpr const char* objectPath = "/com/bellwick/agent";

    // The user's session bus.
    DBusAgentBus();
    // The bus at a D-Bus address such as "unix:path=/run/user/1000/bus".
    explicit DBusAgentBus(const std::string& address);
    ~DBusAgentBus() override;
    DBusAgentBus(const DBusAgentBus&) = delete;
    DBusAgentBus& operator=(const DBusAgentBus&) = delete;

    // At most this many fields of a signal are read, each value at most this long before it is
    // bounded.
    static constexpr std::size_t fieldCap = 16;
    static constexpr std::size_t valueCap = 1024;

    bool addObserver(const std::string& name, Handler handler) override;
    void removeAllObservers() override;

    bool connected() const;
    // Called once when the connection closes (the bus went away); nothing arrives after it
    // until reconnect().
    void setLostHandler(std::function<void()> handler) { onLost_ = std::move(handler); }
    // A new connection to the same bus, with every observation set up again on it. False
    // when the bus is not there (yet), or would not take an observation.
    bool reconnect();

  private:
    struct Observed {
        sd_bus_slot* match = nullptr;
        std::vector<Handler> handlers;
    };

    void watch();
    void readBatch();
    void close();

    std::optional<std::string> address_;  // none: the user's session bus
    sd_bus* bus_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> more_;
    std::map<std::string, std::unique_ptr<Observed>> observed_;
    std::function<void()> onLost_;
};

}  // namespace bellwick
