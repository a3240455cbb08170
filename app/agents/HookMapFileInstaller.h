#pragma once

#include "agents/HooksFileInstaller.h"

namespace bellwick {

// Factory Droid's ~/.factory/hooks.json: the event map is the file itself. While it is missing
// Droid reads the row's older file instead (hooks/hooks.json), so that one is edited then; and
// under it Droid reads the "hooks" of the row's base file (settings.json), each event's list
// here replacing the list there. So a hooked event that has no list here starts from the base
// file's, which keeps the user's hooks there running, as Droid's own hooks editor carries them
// over when it saves. The base file is only read.
class HookMapFileInstaller final : public HooksFileInstaller {
  public:
    using HooksFileInstaller::HooksFileInstaller;

  protected:
    AgentHookFile hooksFile() const override;

  private:
    // The base file's event map, empty when Droid would not run it: a file it cannot read or
    // parse, or a map it does not accept in full, it ignores in full.
    HookDocument inheritedHooks() const;
};

}  // namespace bellwick
