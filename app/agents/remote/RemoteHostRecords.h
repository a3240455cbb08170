#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agents/remote/FileUndo.h"
#include "agents/remote/RemoteSetupPorts.h"
#include "platform/FileLocations.h"
#include "platform/Files.h"

namespace bellwick {

// One host `bellwick remote add` set up, and what it did there, so `remote remove` can undo
// exactly that.
struct RemoteHostRecord {
    std::string destination;  // as the user named it to ssh
    std::string host;         // its Host block's name
    std::string nodename;     // the host's own name, which its hook tool's events carry
    std::filesystem::path home;
    std::filesystem::path socket;  // where its forwarding listens
    std::vector<std::string> agents;
    std::int64_t added = 0;  // seconds since the epoch
    bool toolExisted = false;
    std::vector<std::filesystem::path>
        createdFolders;  // ~/.bellwick and its bin, when add made them
    struct AgentFile {
        std::string agent;
        FileChange change;
    };
    std::vector<AgentFile> files;
};

// $XDG_CONFIG_HOME/bellwick/remote-hosts.json: the hosts set up from this desktop, in the
// order they were added, and the change to ~/.ssh/config that includes their forwarding.
struct RemoteHostRecords {
    std::vector<RemoteHostRecord> hosts;
    std::optional<FileChange> sshConfig;

    static std::filesystem::path file(const FileLocations& locations);
    // A missing file holds no hosts; one that cannot be read or understood is the error.
    static std::optional<RemoteHostRecords> load(const Files& files,
                                                 const std::filesystem::path& path,
                                                 std::string& error);
    std::error_code save(Files& files, const std::filesystem::path& path) const;

    RemoteHostRecord* find(std::string_view destination);
    void erase(std::string_view destination);
};

// This desktop's records for a command: none, with a failed step that says why (and
// `afterFailure` after it), when they cannot be read.
std::optional<RemoteHostRecords> loadRecords(const RemoteSetupPorts& ports, RemoteSteps& steps,
                                             std::string_view afterFailure = {});

}  // namespace bellwick
