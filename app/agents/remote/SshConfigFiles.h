#pragma once

#include <filesystem>
#include <string>

#include "agents/remote/RemoteHostRecords.h"
#include "agents/remote/RemoteSetupPorts.h"

namespace bellwick {

// This desktop's side of the forwarding: ~/.ssh/bellwick.conf, Bellwick's own, written from the
// records, and the Include line in the user's ~/.ssh/config, which is theirs: added once at
// the top with a backup first, taken out again when the last host goes, the file put back as
// it was when it did not change meanwhile. A config that cannot be read is never written.
class SshConfigFiles {
  public:
    explicit SshConfigFiles(const RemoteSetupPorts& ports);

    std::filesystem::path folder() const { return folder_; }
    std::filesystem::path config() const { return folder_ / "config"; }
    std::filesystem::path ours() const;
    std::filesystem::path backup() const { return folder_ / "config.bellwick.bak"; }
    // How the Include line names bellwick.conf: "~/.ssh/bellwick.conf" where ssh's "~" is the
    // home Bellwick writes in, the whole path otherwise.
    std::string includeTarget() const;

    // Whether the config could be read (or is missing, which is fine); why not otherwise.
    bool configReadable(std::string& error) const;
    bool included() const;

    // bellwick.conf for the records' hosts; removed when there are none.
    bool writeForwarding(const RemoteHostRecords& records, std::string& error);
    // Adds the Include line unless it is there; records the change. True when it is there now.
    bool include(RemoteHostRecords& records, RemoteSteps& steps);
    // Takes out again what include() added.
    bool uninclude(RemoteHostRecords& records, RemoteSteps& steps);

  private:
    std::string shown(const std::filesystem::path& path) const;

    const RemoteSetupPorts& ports_;
    std::filesystem::path folder_;
};

}  // namespace bellwick
