#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bellwick {

// What a notification may carry beside its name: keys and values as they came.
using NotificationFields = std::vector<std::pair<std::string, std::string>>;

// Notifications by name from other processes of the same user, each with the fields it
// carries (none for a bare one). One that nobody observes is lost.
class AgentBus {
  public:
    using Handler = std::function<void(const NotificationFields& fields)>;

    virtual ~AgentBus() = default;
    // Calls the handler, from any thread, each time the name arrives. False when the
    // observation cannot be set up.
    virtual bool addObserver(const std::string& name, Handler handler) = 0;
    // Ends every observation at once; no handler runs afterwards.
    virtual void removeAllObservers() = 0;
};

}  // namespace bellwick
