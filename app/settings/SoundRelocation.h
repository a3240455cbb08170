#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace bellwick {

// Where the sounds of stored paths are now: a path that no longer exists is re-pointed at the
// built-in with the same tail below "/Sounds/". Built once for a list of built-ins, so that a
// path no built-in could replace (every custom sound) is never looked up on disk. The files
// port it looks through must outlive it.
class SoundRelocation {
  public:
    SoundRelocation(const Files& files, const std::vector<std::filesystem::path>& builtIns);

    // The built-in that now stands for the path, or none when the path stays as it is.
    std::optional<std::string> newPlace(const std::string& path) const;
    std::vector<std::string> relocated(std::vector<std::string> paths) const;

    // The last piece of the path split at every "/Sounds/", or none with fewer than two.
    static std::optional<std::string_view> tailBelowSounds(std::string_view path);

  private:
    const Files& files_;
    // The first built-in of each tail, in the order given.
    std::map<std::string, std::string, std::less<>> byTail_;
};

}  // namespace bellwick
