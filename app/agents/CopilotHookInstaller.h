#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "agents/AgentInstaller.h"
#include "agents/HookTool.h"
#include "agents/OwnAgentFile.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"

namespace bellwick {

// Makes GitHub Copilot CLI run the hook tool through a hook file of Bellwick's own among the
// user's hook files: agentStop is done, a permission or input notification needs the user.
class CopilotHookInstaller : public AgentInstaller {
  public:
    // `copilotHome` is $COPILOT_HOME when it is set; otherwise ~/.copilot.
    CopilotHookInstaller(const FileLocations& locations, Files& files,
                         std::optional<std::filesystem::path> copilotHome);

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;
    std::filesystem::path filePath() const override;

    // The file's whole text for a tool path.
    static std::string fileContents(const std::filesystem::path& tool);

  private:
    OwnAgentFile file() const;

    const FileLocations& locations_;
    Files& files_;
    std::optional<std::filesystem::path> copilotHome_;
    HookTool tool_;
};

}  // namespace bellwick
