#pragma once

#include <filesystem>
#include <string>

#include "agents/OwnFileInstaller.h"

namespace bellwick {

// Makes an agent that runs every executable named after a hook event in its hooks folder
// (Cline CLI) run the hook tool: a shell script of Bellwick's own, the row's file, named after
// the row's one hooked event and passing that event's word. A file of that name that is the
// user's own hook stays as it is.
class HookScriptInstaller : public OwnFileInstaller {
  public:
    HookScriptInstaller(const AgentRow& row, AgentPorts ports);

    // The script's whole text for a tool path.
    static std::string scriptText(const AgentRow& row, const std::filesystem::path& tool);

  protected:
    std::string contents(const std::filesystem::path& tool) const override;
};

}  // namespace bellwick
