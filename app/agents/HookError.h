#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace bellwick {

// The hook tool is not where the installation keeps it.
struct MissingHookTool {
    bool operator==(const MissingHookTool&) const = default;
};

// An agent's file that holds no JSON object; `file` as the user knows it,
// "~/.claude/settings.json".
struct InvalidAgentFile {
    std::string file;
    bool operator==(const InvalidAgentFile&) const = default;
};

// An agent's file with a value where the hooks go that is of another type than the agent reads
// there: `value` holds `found` where `expected` belongs ("\"hooks\" → \"Stop\"", "an object",
// "a list"). The file is the user's to mend; Bellwick leaves it as it is.
struct UnexpectedAgentFileShape {
    std::string file;
    std::string value;
    std::string found;
    std::string expected;
    bool operator==(const UnexpectedAgentFileShape&) const = default;
};

// An agent's file whose comments Bellwick could keep only by leaving the file as it is, which it
// did: the user declined to have them dropped (`declined`), or could not be asked.
struct CommentedAgentFile {
    std::string file;
    bool declined = false;
    bool operator==(const CommentedAgentFile&) const = default;
};

// A file of the name Bellwick's own file takes that is someone else's, and stays; `file` as the
// user knows it.
struct OccupiedAgentFile {
    std::string file;
    bool operator==(const OccupiedAgentFile&) const = default;
};

// A file system failure, with the file it concerned.
struct PlatformError {
    std::error_code code;
    std::filesystem::path path;
    bool operator==(const PlatformError&) const = default;
};

// What a hook operation failed with: the tool missing, an agent's file that cannot be
// understood or is someone else's, or the platform's error.
class HookError {
  public:
    HookError(MissingHookTool e) : value_(e) {}
    HookError(InvalidAgentFile e) : value_(std::move(e)) {}
    HookError(UnexpectedAgentFileShape e) : value_(std::move(e)) {}
    HookError(CommentedAgentFile e) : value_(std::move(e)) {}
    HookError(OccupiedAgentFile e) : value_(std::move(e)) {}
    HookError(PlatformError e) : value_(std::move(e)) {}

    // The text shown as the alert's informative text.
    std::string description() const;

    bool missingTool() const { return std::holds_alternative<MissingHookTool>(value_); }
    const InvalidAgentFile* invalidFile() const { return std::get_if<InvalidAgentFile>(&value_); }
    const UnexpectedAgentFileShape* unexpectedShape() const {
        return std::get_if<UnexpectedAgentFileShape>(&value_);
    }
    const CommentedAgentFile* commentedFile() const {
        return std::get_if<CommentedAgentFile>(&value_);
    }
    // The user chose this outcome a moment ago: nothing to tell them.
    bool declinedByUser() const {
        const auto* commented = commentedFile();
        return commented && commented->declined;
    }
    const OccupiedAgentFile* occupiedFile() const {
        return std::get_if<OccupiedAgentFile>(&value_);
    }
    const PlatformError* platform() const { return std::get_if<PlatformError>(&value_); }

    bool operator==(const HookError&) const = default;

  private:
    std::variant<MissingHookTool, InvalidAgentFile, UnexpectedAgentFileShape, CommentedAgentFile,
                 OccupiedAgentFile, PlatformError>
        value_;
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
