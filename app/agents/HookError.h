#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace bellwick {

enum class ClaudeHookError { helperMissing, settingsUnreadable };
enum class CodexHookError { hooksUnreadable };
// The agents whose hooks live in a shared settings file of theirs.
enum class AgentSettingsError { geminiSettingsUnreadable, qwenSettingsUnreadable };

std::string_view description(ClaudeHookError error);
std::string_view description(CodexHookError error);
std::string_view description(AgentSettingsError error);

// A file system failure, with the file it concerned.
struct PlatformError {
    std::error_code code;
    std::filesystem::path path;
    bool operator==(const PlatformError&) const = default;
};

// What a hook operation failed with: one of the installers' own errors or the platform's.
class HookError {
  public:
    HookError(ClaudeHookError e) : value_(e) {}
    HookError(CodexHookError e) : value_(e) {}
    HookError(AgentSettingsError e) : value_(e) {}
    HookError(PlatformError e) : value_(std::move(e)) {}

    // The text shown as the alert's informative text.
    std::string description() const;

    const ClaudeHookError* claude() const { return std::get_if<ClaudeHookError>(&value_); }
    const CodexHookError* codex() const { return std::get_if<CodexHookError>(&value_); }
    const AgentSettingsError* agentSettings() const {
        return std::get_if<AgentSettingsError>(&value_);
    }
    const PlatformError* platform() const { return std::get_if<PlatformError>(&value_); }

    bool operator==(const HookError&) const = default;

  private:
    std::variant<ClaudeHookError, CodexHookError, AgentSettingsError, PlatformError> value_;
};

// None on success.
using HookResult = std::optional<HookError>;

// Whether Bellwick's registration is in an agent's file; the error when the file could not be
// read well enough to tell.
struct HookPresence {
    bool installed = false;
    HookResult error;
};

}  // namespace bellwick
