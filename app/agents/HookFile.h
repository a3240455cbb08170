#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "agents/AgentTable.h"
#include "agents/HookError.h"
#include "platform/Files.h"

namespace bellwick {

// One agent's configuration file, which another program owns: read once per try, backed up
// on request, and replaced atomically as a whole, only while it is still as it was read. A file
// kept as a symlink is written through the link.
class HookFile {
  public:
    struct Contents {
        enum class Status { missing, empty, object, invalid, unreadable };
        Status status = Status::missing;
        nlohmann::ordered_json root = nlohmann::ordered_json::object();  // the object, if any
        std::string bytes;                                               // as read
        std::error_code error;                                           // why it could not be read
        std::optional<ExpectedFile> found;                               // what a write may replace
    };

    // How often an operation reads, edits and writes again when the file changed in between.
    static constexpr int tries = 5;

    // `syntax`: how the agent reads the file, and so what counts as its object.
    HookFile(Files& files, std::filesystem::path path,
             AgentFileSyntax syntax = AgentFileSyntax::json);

    const std::filesystem::path& path() const { return path_; }
    AgentFileSyntax syntax() const { return syntax_; }
    // The file name with "bellwick.bak" appended as a further extension.
    std::filesystem::path backupPath() const;

    Contents read() const;

    // Replaces the backup by the bytes just read, with the file's permission bits, while the
    // file is still as it was read. Where the change keeps the user's content a failure costs
    // only the backup, and callers may ignore it.
    std::error_code backUp(const Contents& read) const;
    std::error_code backUp(const std::string& bytes) const;

    // Creates the folder, serialises and replaces the file atomically, keeping its mode, only
    // while it is as `read` found it (FileError::changed otherwise).
    HookResult write(const nlohmann::ordered_json& root, const Contents& read) const;
    HookResult write(const nlohmann::ordered_json& root) const;
    // The same with the file's whole text.
    HookResult writeText(const std::string& bytes, const Contents& read) const;
    HookResult writeText(const std::string& bytes) const;

    // Runs an operation that reads and writes the file again while its write finds the file
    // changed since its read, `tries` times at most; then FileError::keptChanging, the file
    // left as it is.
    HookResult retried(const std::function<HookResult()>& operation) const;
    static bool changedMeanwhile(const HookResult& result);

  private:
    HookResult write(const nlohmann::ordered_json& root,
                     const std::optional<ExpectedFile>& expected) const;
    HookResult writeText(const std::string& bytes,
                         const std::optional<ExpectedFile>& expected) const;

    Files& files_;
    std::filesystem::path path_;
    AgentFileSyntax syntax_;
};

}  // namespace bellwick
