#pragma once

#include <functional>

namespace bellwick {

class ClaudeHookInstaller;
class CodexHookInstaller;

// The reset's hook removal steps: true when the agent's hooks are gone. The reset drops the
// error itself; the agent's switch then keeps its value.
std::function<bool()> hookRemoval(ClaudeHookInstaller& installer);
std::function<bool()> hookRemoval(CodexHookInstaller& installer);

}  // namespace bellwick
