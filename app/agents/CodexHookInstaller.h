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
#include "platform/Log.h"

namespace bellwick {

class SettingsStore;

// Makes Codex run the hook tool on "Stop" and "PermissionRequest" through entries in
// ~/.codex/hooks.json. Own entries that came over with imported Claude Code hooks are
// adopted: the file's own groups decide whether the Codex agent is on.
class CodexHookInstaller {
  public:
    CodexHookInstaller(const FileLocations& locations, Files& files, SettingsStore& store,
                       Log* log = nullptr);

    // The production instance; defined by the application's wiring.
    static CodexHookInstaller& shared();

    static constexpr std::string_view marker = "bellwick-hook";
    static constexpr std::array<std::string_view, 2> events{"Stop", "PermissionRequest"};

    HookResult install();
    HookResult uninstall();
    bool isInstalled() const;
    // Brings codexAgentEnabled in line with the file, and rewrites the entries when it is on.
    // A file that cannot be read or holds no object says nothing about the entries: the switch
    // keeps its value and, when it is on, the sync fails with the reason (and logs it).
    HookResult syncWithSettings();
    std::string hooksSnippet() const;
    std::string hookCommand(std::string_view event) const;

    // The document steps of install() and uninstall(), on a parsed root object. Uninstalling
    // gives none when there is no "hooks" object to edit.
    static HookDocument installedDocument(HookDocument root, const std::filesystem::path& tool);
    static std::optional<HookDocument> uninstalledDocument(HookDocument root);
    static bool hasOwnGroups(const HookDocument& root);
    static std::string hookCommand(const std::filesystem::path& tool, std::string_view event);

    std::filesystem::path hooksPath() const;
    std::filesystem::path backupPath() const { return hooksFile().file().backupPath(); }

  private:
    AgentHookFile hooksFile() const;

    const FileLocations& locations_;
    Files& files_;
    SettingsStore& store_;
    Log* log_;
    HookTool tool_;
};

}  // namespace bellwick
