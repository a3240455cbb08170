#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "agents/HookError.h"
#include "platform/Files.h"

namespace bellwick {

// How an own file is made and what it gives way to.
struct OwnFileRules {
    unsigned newMode = 0644;
    // A file of the name that holds anything but runs no tool is kept as it is, and install()
    // fails with OccupiedAgentFile naming `shownName`, where the name is one the user's own file
    // may well have (a hook named after its event). Otherwise it is backed up and replaced.
    bool keepsForeignFile = false;
    std::string shownName = {};
};

// A file of Bellwick's own that an agent reads from its configuration folder (a hook file, a
// plugin): the whole file is written and removed; nothing else of the agent's is touched.
class OwnAgentFile {
  public:
    using Rules = OwnFileRules;

    OwnAgentFile(Files& files, std::filesystem::path path, Rules rules = {});

    const std::filesystem::path& path() const { return path_; }
    // The file name with "bellwick.bak" appended as a further extension.
    std::filesystem::path backupPath() const;

    // Writes `contents`, atomically. A file that already holds exactly that is left alone;
    // one that holds anything else is backed up first, and stays when no copy can be made (or,
    // as the rules say, when it is someone else's). A file that cannot be read is never
    // replaced.
    HookResult install(std::string_view contents) const;
    // Removes the file when it is ours; a missing file is fine, and a file of that name that
    // does not run the tool is someone else's and stays. One that runs the tool but holds
    // more than `contents` (the user added to it) is backed up first, and stays when no copy can
    // be made.
    HookResult uninstall(std::string_view contents) const;
    // The file is there and runs the tool; the error when it is there but cannot be read.
    HookPresence presence() const;
    bool isInstalled() const { return presence().installed; }

  private:
    Files& files_;
    std::filesystem::path path_;
    Rules rules_;
};

}  // namespace bellwick
