#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

// The mounts this process sees, to tell the file systems of this machine from those whose
// answers come over a network or from another process (NFS, SMB, FUSE, ...), where a read can
// hang for as long as the server is gone. Looking it up touches none of them.
class MountTable {
  public:
    struct Mount {
        std::filesystem::path point;
        std::string type;
    };

    // Of this process, from /proc/self/mountinfo; empty when it cannot be read.
    static MountTable current();
    // The text of a mountinfo file.
    static MountTable parse(std::string_view mountinfo);

    // The mount that holds the path, by its name alone; none when none does.
    const Mount* mountOf(const std::filesystem::path& path) const;
    // False only for a path on a mount of a type that is not this machine's own.
    bool isLocal(const std::filesystem::path& path) const;
    static bool isLocalType(std::string_view type);

  private:
    std::vector<Mount> mounts_;
};

}  // namespace bellwick
