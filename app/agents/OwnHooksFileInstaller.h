#pragma once

#include <filesystem>
#include <string>

#include "agents/OwnFileInstaller.h"

namespace bellwick {

// A hooks file of Bellwick's own among the agent's hook files, in the shape GitHub Copilot CLI
// reads ({"version": 1, "hooks": {event: [entries]}}): one entry per hooked event, running the
// tool with the event's word.
class OwnHooksFileInstaller : public OwnFileInstaller {
  public:
    OwnHooksFileInstaller(const AgentRow& row, AgentPorts ports);

    // The file's whole text for a tool path.
    static std::string fileContents(const AgentRow& row, const std::filesystem::path& tool);

  protected:
    std::string contents(const std::filesystem::path& tool) const override;
};

}  // namespace bellwick
