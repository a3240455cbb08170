#pragma once

#include <string>
#include <string_view>

#include "agents/AgentHookFile.h"
#include "agents/AgentInstaller.h"

namespace bellwick {

// An agent whose hooks live in a JSON file of its own under "hooks", in Claude Code's shape:
// Claude Code's ~/.claude/settings.json, Codex's ~/.codex/hooks.json, Gemini CLI's and Qwen
// Code's settings. Only Bellwick's entries are touched; the file is backed up before every
// change, and everything else in it keeps its meaning.
class HooksFileInstaller : public AgentInstaller {
  public:
    HooksFileInstaller(const AgentRow& row, AgentPorts ports);

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;

    // The command written for an event word.
    std::string hookCommand(std::string_view word) const;

  protected:
    // The file the operations edit, as the row says.
    virtual AgentHookFile hooksFile() const;
};

}  // namespace bellwick
