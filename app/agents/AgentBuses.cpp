/*
 * Passes each call on to the buses it was given, which it points to but does not own, so they must
 * outlive it.
 */
#include "agents/AgentBuses.h"

namespace bellwick {

AgentBuses::AgentBuses(std::initializer_list<AgentBus*> buses) {
    for (AgentBus* bus : buses)
        if (bus) buses_.push_back(bus);
}

bool AgentBuses::addObserver(const std::string& name, Handler handler) {
    bool any = false;
    // The call stands left of || so that a bus is still asked after an earlier one has accepted.
    for (AgentBus* bus : buses_) any = bus->addObserver(name, handler) || any;
    return any;
}

void AgentBuses::removeAllObservers() {
    for (AgentBus* bus : buses_) bus->removeAllObservers();
}

}  // namespace bellwick
