#include "platform/linux/focus/ProcessTree.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bellwick {
namespace {

// Deeper than any real tree; a loop read from a changing /proc ends here.
constexpr std::size_t hopLimit = 128;
// Environments larger than this are not read through.
constexpr std::size_t environmentCap = 1 << 20;

}  // namespace

std::optional<int> ProcessTree::parentOf(int pid) const {
    std::ifstream in(proc_ / std::to_string(pid) / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold anything, a ")" too: the fields follow the last one.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    int parent = 0;
    if (!(fields >> state >> parent)) return std::nullopt;
    return parent;
}

std::vector<int> ProcessTree::lineage(int pid) const {
    std::vector<int> chain;
    for (auto at = std::optional<int>(pid); at && *at > 0 && chain.size() < hopLimit;
         at = parentOf(*at)) {
        if (std::find(chain.begin(), chain.end(), *at) != chain.end()) break;
        chain.push_back(*at);
    }
    return chain;
}

// A process's children are listed by the thread that started them: every thread is read.
std::vector<int> ProcessTree::descendants(int pid, std::size_t cap) const {
    std::vector<int> found;
    for (std::size_t next = 0, at = std::size_t(pid);; at = std::size_t(found[next++])) {
        std::error_code ec;
        for (const auto& task :
             std::filesystem::directory_iterator(proc_ / std::to_string(at) / "task", ec)) {
            std::ifstream in(task.path() / "children");
            for (int child = 0; found.size() < cap && in >> child;)
                if (std::find(found.begin(), found.end(), child) == found.end())
                    found.push_back(child);
        }
        if (next >= found.size() || found.size() >= cap) break;
    }
    return found;
}

std::string ProcessTree::commandName(int pid) const {
    std::ifstream in(proc_ / std::to_string(pid) / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::optional<std::string> ProcessTree::environment(int pid, std::string_view name) const {
    std::ifstream in(proc_ / std::to_string(pid) / "environ", std::ios::binary);
    std::string entry;
    std::size_t read = 0;
    while (read < environmentCap && std::getline(in, entry, '\0')) {
        read += entry.size() + 1;
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace bellwick
