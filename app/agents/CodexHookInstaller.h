#pragma once

#include <array>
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

class SettingsStore;

// Makes Codex run the hook tool on "Stop" and "PermissionRequest" through entries in
// ~/.codex/hooks.json. Own entries that came over with imported Claude Code hooks are
// adopted: the file's own groups decide whether the Codex agent is on.
class CodexHookInstaller {
  public:
    CodexHookInstaller(const FileLocations& locations, Files& files, SettingsStore& store);

    // The production instance; defined by the application's wiring.
    static CodexHookInstaller& shared();

    static constexpr std::string_view marker = "bellwick-hook";
    static constexpr std::array<std::string_view, 2> events{"Stop", "PermissionRequest"};

    HookResult install();
    HookResult uninstall();
    bool isInstalled() const;
    // Brings codexAgentEnabled in line with the file, and rewrites the entries when it is on.
    HookResult syncWithSettings();
    std::string hooksSnippet() const;
    std::string hookCommand(std::string_view event) const;

    // The document steps of install() and uninstall(), on a parsed root object. Uninstalling
    // gives none when nothing is to be written.
    static nlohmann::json installedDocument(nlohmann::json root, const std::filesystem::path& tool);
    static std::optional<nlohmann::json> uninstalledDocument(nlohmann::json root);
    static bool hasOwnGroups(const nlohmann::json& root);
    static std::string hookCommand(const std::filesystem::path& tool, std::string_view event);

    std::filesystem::path hooksPath() const;
    std::filesystem::path backupPath() const { return hooksFile().file().backupPath(); }

  private:
    AgentHookFile hooksFile() const;

    const FileLocations& locations_;
    Files& files_;
    SettingsStore& store_;
    HookTool tool_;
};

}  // namespace bellwick
