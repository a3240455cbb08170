#pragma once

#include <filesystem>
#include <string>

#include "agents/AgentHookFile.h"
#include "agents/AgentInstaller.h"
#include "agents/HookTool.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"

namespace bellwick {

// An agent whose hooks live in its own settings file, in Claude Code's "hooks" shape: Gemini
// CLI (~/.gemini/settings.json) and Qwen Code (~/.qwen/settings.json). Only Bellwick's
// entries are touched; the file is backed up before every change.
class SettingsFileHookInstaller : public AgentInstaller {
  public:
    static SettingsFileHookInstaller gemini(const FileLocations& locations, Files& files);
    static SettingsFileHookInstaller qwen(const FileLocations& locations, Files& files);
    // What each one writes, for the document steps of AgentHookFile.
    static const AgentHookFile::Layout& geminiLayout();
    static const AgentHookFile::Layout& qwenLayout();

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;
    std::filesystem::path filePath() const override;

  private:
    SettingsFileHookInstaller(const AgentHookFile::Layout& layout, std::string folder,
                              InvalidAgentFile invalid, const FileLocations& locations,
                              Files& files);
    AgentHookFile settingsFile() const;

    const AgentHookFile::Layout& layout_;
    std::string folder_;  // ".gemini"
    InvalidAgentFile invalid_;
    const FileLocations& locations_;
    Files& files_;
    HookTool tool_;
};

}  // namespace bellwick
