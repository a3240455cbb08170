#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "agents/AgentHookFile.h"
#include "agents/HookError.h"
#include "agents/HookTool.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"

namespace bellwick {

// Makes Claude Code run the hook tool on "Stop" and "Notification" through entries in
// ~/.claude/settings.json, and removes them again. Everything else in the file keeps its
// meaning.
class ClaudeHookInstaller {
  public:
    ClaudeHookInstaller(const FileLocations& locations, Files& files);

    // The production instance; defined by the application's wiring.
    static ClaudeHookInstaller& shared();

    static constexpr std::string_view marker = "bellwick-hook";

    HookResult install();
    HookResult uninstall();
    bool isInstalled() const;
    // The JSON install() adds, for display.
    std::string hooksSnippet() const;
    HookResult installHelper();
    std::string hookCommand(std::string_view event) const;

    static HookDocument mergedHookGroups(const std::optional<HookDocument>& existing,
                                         const std::string& command);

    // The document steps of install() and uninstall(), on a parsed root object. Uninstalling
    // gives none when there is no "hooks" object to edit.
    static HookDocument installedDocument(HookDocument root, const std::filesystem::path& tool);
    static std::optional<HookDocument> uninstalledDocument(HookDocument root);
    static bool hasOwnGroups(const HookDocument& root);
    static std::string hookCommand(const std::filesystem::path& tool, std::string_view event);

    std::filesystem::path settingsPath() const;
    std::filesystem::path backupPath() const { return settingsFile().file().backupPath(); }

  private:
    AgentHookFile settingsFile() const;

    const FileLocations& locations_;
    Files& files_;
    HookTool tool_;
};

}  // namespace bellwick
