#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "agents/AgentTable.h"
#include "agents/HookError.h"
#include "platform/Files.h"

namespace bellwick {

// One agent's configuration file, which another program owns: read once per operation,
// backed up on request, and replaced atomically as a whole. A file kept as a symlink is
// written through the link.
class HookFile {
  public:
    struct Contents {
        enum class Status { missing, empty, object, invalid, unreadable };
        Status status = Status::missing;
        nlohmann::ordered_json root = nlohmann::ordered_json::object();  // the object, if any
        std::string bytes;                                               // as read
        std::error_code error;                                           // why it could not be read
    };

    // `syntax`: how the agent reads the file, and so what counts as its object.
    HookFile(Files& files, std::filesystem::path path,
             AgentFileSyntax syntax = AgentFileSyntax::json);

    const std::filesystem::path& path() const { return path_; }
    AgentFileSyntax syntax() const { return syntax_; }
    // The file name with "bellwick.bak" appended as a further extension.
    std::filesystem::path backupPath() const;

    Contents read() const;

    // Replaces the backup by the bytes just read, with the file's permission bits. Where the
    // change keeps the user's content a failure costs only the backup, and callers may ignore
    // it.
    std::error_code backUp(const std::string& bytes) const;

    // Creates the folder, serialises and replaces the file atomically, keeping its mode.
    HookResult write(const nlohmann::ordered_json& root) const;
    // The same with the file's whole text.
    HookResult writeText(const std::string& bytes) const;

  private:
    Files& files_;
    std::filesystem::path path_;
    AgentFileSyntax syntax_;
};

}  // namespace bellwick
