#pragma once

#include <filesystem>
#include <string>

#include "agents/AgentInstaller.h"
#include "agents/OwnAgentFile.h"

namespace bellwick {

// Makes OpenCode run the hook tool through a plugin of Bellwick's own in its global plugin
// folder: a permission or question asked needs the user, the top-level session gone idle is
// done.
class OpenCodePluginInstaller : public AgentInstaller {
  public:
    OpenCodePluginInstaller(const AgentRow& row, AgentPorts ports);

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;

    // The plugin's whole text for a tool path.
    static std::string pluginSource(const std::filesystem::path& tool);

  private:
    OwnAgentFile file() const;
};

}  // namespace bellwick
