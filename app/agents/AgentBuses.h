#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/AgentBus.h"

namespace bellwick {

// Several ways in as one: an observation is set up on each, and holds when one of them took it.
class AgentBuses final : public AgentBus {
  public:
    AgentBuses(std::initializer_list<AgentBus*> buses);

    bool addObserver(const std::string& name, Handler handler) override;
    void removeAllObservers() override;

  private:
    std::vector<AgentBus*> buses_;
};

}  // namespace bellwick
