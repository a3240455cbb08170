#pragma once

#include <filesystem>

#include "agents/HookError.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"

namespace bellwick {

// The copy of the hook tool in the user's home that the agents' hook commands run.
class HookTool {
  public:
    HookTool(const FileLocations& locations, Files& files);

    // ~/.bellwick/bin/bellwick-hook
    std::filesystem::path installedPath() const;

    // Copies the application's tool into place, executable. The copy replaces the previous
    // one atomically, so an agent starting a hook meanwhile runs the old or the new tool,
    // never a half-written one.
    HookResult install() const;

  private:
    const FileLocations& locations_;
    Files& files_;
};

}  // namespace bellwick
