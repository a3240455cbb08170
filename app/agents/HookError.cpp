#include "agents/HookError.h"

namespace bellwick {

std::string_view description(ClaudeHookError error) {
    switch (error) {
        case ClaudeHookError::helperMissing:
            return "The Bellwick hook tool (libexec/bellwick/bellwick-hook) is missing from this "
                   "installation. Reinstall Bellwick and try again.";
        case ClaudeHookError::settingsUnreadable:
            return "Your ~/.claude/settings.json isn't valid JSON. Open it, fix the syntax error, "
                   "then try again.";
    }
    return {};
}

std::string_view description(CodexHookError error) {
    switch (error) {
        case CodexHookError::hooksUnreadable:
            return "Your ~/.codex/hooks.json isn't valid JSON. Open it, fix the syntax error, then "
                   "try again.";
    }
    return {};
}

std::string_view description(AgentSettingsError error) {
    switch (error) {
        case AgentSettingsError::geminiSettingsUnreadable:
            return "Your ~/.gemini/settings.json isn't valid JSON. Open it, fix the syntax error, "
                   "then try again.";
        case AgentSettingsError::qwenSettingsUnreadable:
            return "Your ~/.qwen/settings.json isn't valid JSON. Open it, fix the syntax error, "
                   "then try again.";
    }
    return {};
}

std::string HookError::description() const {
    if (auto* e = claude()) return std::string(bellwick::description(*e));
    if (auto* e = codex()) return std::string(bellwick::description(*e));
    if (auto* e = agentSettings()) return std::string(bellwick::description(*e));
    const auto& p = *platform();
    auto reason = p.code.message();
    if (p.path.empty()) return reason;
    return p.path.string() + ": " + reason;
}

}  // namespace bellwick
