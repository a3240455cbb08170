#pragma once

#include "agents/HooksFileInstaller.h"

namespace bellwick {

// Codex's: Codex may import a user's Claude Code hooks into its own file, Claude's agent word
// and all. Own entries found in the file are adopted: they decide whether the agent is on, and
// while it is on they are rewritten with the agent's own word.
class AdoptingHooksFileInstaller final : public HooksFileInstaller {
  public:
    using HooksFileInstaller::HooksFileInstaller;

    // Brings the switch in line with the file, and rewrites the entries when it is on. A file
    // that cannot be read or holds no object says nothing about the entries: the switch keeps
    // its value and, when it is on, the sync fails with the reason (and logs it).
    HookResult syncWithSettings(SettingsStore& store) override;
};

}  // namespace bellwick
