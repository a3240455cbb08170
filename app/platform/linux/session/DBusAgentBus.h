#pragma once

#include <QDBusConnection>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AgentBus.h"

namespace bellwick {

class DBusAgentReceiver;

// Agent notifications as D-Bus signals on the session bus: object path /com/bellwick/agent,
// interface = the name without its last segment, member = the last segment. Handlers run on
// the thread that created the bus.
class DBusAgentBus final : public AgentBus {
  public:
    static constexpr const char* objectPath = "/com/bellwick/agent";

    DBusAgentBus();
    explicit DBusAgentBus(QDBusConnection connection);
    ~DBusAgentBus() override;

    bool addObserver(const std::string& name, std::function<void()> handler) override;
    void removeAllObservers() override;

  private:
    QDBusConnection connection_;
    std::unique_ptr<DBusAgentReceiver> receiver_;
    std::map<std::string, std::vector<std::function<void()>>> handlers_;
};

}  // namespace bellwick
