#pragma once

#include "agents/AgentInstaller.h"

namespace bellwick {

class SettingsStore;

// Switches one agent on or off as its switch on the Agents tab does: the hooks first, through
// its installer, and the switch (saved as every write is) only when that worked.
HookResult switchAgent(AgentInstaller& installer, SettingsStore& store, bool on);

}  // namespace bellwick
