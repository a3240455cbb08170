#pragma once

#include <filesystem>
#include <string>

#include "agents/AgentInstaller.h"
#include "agents/OwnAgentFile.h"

namespace bellwick {

// An agent that reads a whole file of Bellwick's own (a hooks file, a plugin, an extension, a
// hook script) from its configuration folder: the file is written from the row and the tool's
// path, and removed again; nothing else of the agent's is touched.
class OwnFileInstaller : public AgentInstaller {
  public:
    OwnFileInstaller(const AgentRow& row, AgentPorts ports, OwnAgentFile::Rules rules = {});

    HookResult install() override;
    HookResult uninstall() override;
    HookPresence presence() const override;
    std::string hooksSnippet() const override;

  protected:
    // The file's whole text for a tool path; empty when it cannot be made.
    virtual std::string contents(const std::filesystem::path& tool) const = 0;

  private:
    OwnAgentFile file() const;

    OwnAgentFile::Rules rules_;
};

}  // namespace bellwick
