#pragma once

#include <functional>
#include <string>

#include "agents/AgentEventContext.h"

namespace bellwick {

// Agent notifications by name from other processes of the same user, each with what it says of
// the event (often nothing). One that nobody observes is lost.
class AgentBus {
  public:
    using Handler = std::function<void(const AgentEventContext&)>;

    virtual ~AgentBus() = default;
    // Calls the handler, from any thread, each time the name arrives. False when the
    // observation cannot be set up.
    virtual bool addObserver(const std::string& name, Handler handler) = 0;
    // Ends every observation at once; no handler runs afterwards.
    virtual void removeAllObservers() = 0;
};

}  // namespace bellwick
