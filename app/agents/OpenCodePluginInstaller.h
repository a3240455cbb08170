#pragma once

#include <filesystem>
#include <string>

#include "agents/AgentInstaller.h"
#include "agents/HookTool.h"
#include "agents/OwnAgentFile.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"

namespace bellwick {

// Makes OpenCode run the hook tool through a plugin of Bellwick's own in its global plugin
// folder: a permission or question asked needs the user, the top-level session gone idle is
// done.
class OpenCodePluginInstaller : public AgentInstaller {
  public:
    OpenCodePluginInstaller(const FileLocations& locations, Files& files);

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;
    std::filesystem::path filePath() const override;

    // The plugin's whole text for a tool path.
    static std::string pluginSource(const std::filesystem::path& tool);

  private:
    OwnAgentFile file() const;

    const FileLocations& locations_;
    Files& files_;
    HookTool tool_;
};

}  // namespace bellwick
