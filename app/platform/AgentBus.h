#pragma once

#include <functional>
#include <string>

namespace bellwick {

// Bare notifications by name from other processes of the same user. They carry nothing, and
// one that nobody observes is lost.
class AgentBus {
  public:
    virtual ~AgentBus() = default;
    // Calls the handler, from any thread, each time the name arrives. False when the
    // observation cannot be set up.
    virtual bool addObserver(const std::string& name, std::function<void()> handler) = 0;
    // Ends every observation at once; no handler runs afterwards.
    virtual void removeAllObservers() = 0;
};

}  // namespace bellwick
