#pragma once

#include <filesystem>
#include <string>

#include "agents/OwnFileInstaller.h"

namespace bellwick {

// Makes pi run the hook tool through an extension of Bellwick's own in its extension folder:
// one handler per hooked event of the row, each running the tool with the event's word.
class PiExtensionInstaller : public OwnFileInstaller {
  public:
    PiExtensionInstaller(const AgentRow& row, AgentPorts ports);

    // The extension's whole text for a tool path; empty when the path cannot be written into
    // it.
    static std::string extensionSource(const AgentRow& row, const std::filesystem::path& tool);

  protected:
    std::string contents(const std::filesystem::path& tool) const override;
};

}  // namespace bellwick
