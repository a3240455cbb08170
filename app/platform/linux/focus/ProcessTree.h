#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

// What /proc tells of a process and its forebears.
class ProcessTree {
  public:
    explicit ProcessTree(std::filesystem::path proc = "/proc") : proc_(std::move(proc)) {}

    // The process, its parent, the parent's parent and so on up to the first process; as far
    // as they can be read.
    std::vector<int> lineage(int pid) const;
    std::optional<int> parentOf(int pid) const;
    // The process's children, their children and so on, at most `cap` of them.
    std::vector<int> descendants(int pid, std::size_t cap) const;
    // Its name as the kernel keeps it (15 bytes at most): "tmux: client".
    std::string commandName(int pid) const;
    // A variable of the environment the process started with.
    std::optional<std::string> environment(int pid, std::string_view name) const;

  private:
    std::filesystem::path proc_;
};

}  // namespace bellwick
