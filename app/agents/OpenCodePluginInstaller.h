#pragma once

#include <filesystem>
#include <string>

#include "agents/OwnFileInstaller.h"

namespace bellwick {

// Makes OpenCode, or an agent that loads OpenCode's plugins from a folder of its own (Kilo
// CLI), run the hook tool through a plugin of Bellwick's own in its global plugin folder: a
// permission or question asked needs the user, the top-level session gone idle is done.
class OpenCodePluginInstaller : public OwnFileInstaller {
  public:
    OpenCodePluginInstaller(const AgentRow& row, AgentPorts ports);

    // The plugin's whole text for the row's agent and a tool path; empty when the path cannot
    // be written into it.
    static std::string pluginSource(const AgentRow& row, const std::filesystem::path& tool);

  protected:
    std::string contents(const std::filesystem::path& tool) const override;
};

}  // namespace bellwick
