#pragma once

#include <filesystem>
#include <string>

#include "agents/AgentInstaller.h"
#include "agents/OwnAgentFile.h"

namespace bellwick {

// A hooks file of Bellwick's own among the agent's hook files, in the shape GitHub Copilot CLI
// reads ({"version": 1, "hooks": {event: [entries]}}): one entry per hooked event, running the
// tool with the event's word. Nothing else of the agent's is touched.
class OwnHooksFileInstaller : public AgentInstaller {
  public:
    OwnHooksFileInstaller(const AgentRow& row, AgentPorts ports);

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;

    // The file's whole text for a tool path.
    static std::string fileContents(const AgentRow& row, const std::filesystem::path& tool);

  private:
    OwnAgentFile file() const;
};

}  // namespace bellwick
