/*
 * Wraps an installer's uninstall() in a callable that holds the installer by reference, so the
 * installer must outlive the returned function.
 */
#include "agents/HookRemoval.h"

#include "agents/ClaudeHookInstaller.h"
#include "agents/CodexHookInstaller.h"

namespace bellwick {

std::function<bool()> hookRemoval(ClaudeHookInstaller& installer) {
    return [&installer] { return !installer.uninstall().has_value(); };
}

std::function<bool()> hookRemoval(CodexHookInstaller& installer) {
    return [&installer] { return !installer.uninstall().has_value(); };
}

}  // namespace bellwick
