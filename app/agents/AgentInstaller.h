#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "agents/CommentLoss.h"
#include "agents/HookError.h"
#include "agents/HookTool.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace bellwick {

class SettingsStore;
struct AgentRow;

// What the installers need of the platform.
struct AgentPorts {
    const FileLocations& locations;
    Files& files;
    Log* log = nullptr;
    // The value of an environment variable, none when it is unset; empty: none is read.
    std::function<std::optional<std::string>(std::string_view name)> environment = {};
    // Asked before a change to an agent's file would drop its comments; empty: refused.
    CommentLossQuestion mayDropComments = {};
};

// One agent's registration with the hook tool, as its row describes it: what the switch, the
// reset, the launch sync, the Agents tab and the tray item need of any agent.
class AgentInstaller {
  public:
    AgentInstaller(const AgentRow& row, AgentPorts ports);
    virtual ~AgentInstaller() = default;
    AgentInstaller(const AgentInstaller&) = delete;
    AgentInstaller& operator=(const AgentInstaller&) = delete;

    const AgentRow& row() const { return row_; }

    // Puts the tool in place and registers it with the agent.
    virtual HookResult install() = 0;
    // Takes Bellwick's registration out again; the tool stays.
    virtual HookResult uninstall() = 0;
    // Also says when the file could not be read: a switch must not follow what was not seen.
    virtual HookPresence presence() const = 0;
    bool isInstalled() const { return presence().installed; }
    // What install() writes, for display.
    virtual std::string hooksSnippet() const = 0;

    // Brings the agent's switch and its file in line, as the row's sync says; while the switch
    // is on the entries are written again. A file that cannot be read leaves the switch as it
    // is and is the error.
    virtual HookResult syncWithSettings(SettingsStore& store);

    // The file install() writes, where the row says.
    std::filesystem::path filePath() const;
    // Its name with "bellwick.bak" appended as a further extension.
    std::filesystem::path backupPath() const;

  protected:
    const AgentPorts& ports() const { return ports_; }
    const HookTool& tool() const { return tool_; }

  private:
    const AgentRow& row_;
    AgentPorts ports_;
    HookTool tool_;
};

// The file of a row: "~/" is the home folder, "~/.config/" the XDG config folder, and the
// row's folder variable, when set to an absolute path, stands for the folder above the file's.
std::filesystem::path agentFilePath(const AgentRow& row, const AgentPorts& ports);
// Another file of the row's agent, spelt as the row spells its file.
std::filesystem::path agentFilePath(const AgentRow& row, std::string_view file,
                                    const AgentPorts& ports);

}  // namespace bellwick
