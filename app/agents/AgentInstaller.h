#pragma once

#include <filesystem>
#include <string>

#include "agents/HookError.h"

namespace bellwick {

// What the switch, the reset and the launch sync need of any agent's installer.
class AgentInstaller {
  public:
    virtual ~AgentInstaller() = default;
    // Puts the tool in place and registers it with the agent.
    virtual HookResult install() = 0;
    // Takes Bellwick's registration out again; the tool stays.
    virtual HookResult uninstall() = 0;
    bool isInstalled() const { return presence().installed; }
    // Also says when the file could not be read: a switch must not follow what was not seen.
    virtual HookPresence presence() const = 0;
    // What install() writes, for display.
    virtual std::string hooksSnippet() const = 0;
    // The file install() writes.
    virtual std::filesystem::path filePath() const = 0;
};

}  // namespace bellwick
