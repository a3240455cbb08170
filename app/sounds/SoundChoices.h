#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"

namespace bellwick {

class SoundRelocation;

// A uniform integer in [0, bound); bound is at least one.
using RandomIndex = std::function<std::size_t(std::size_t bound)>;
RandomIndex systemRandomIndex();

// A list of sound paths as the player draws from it: the paths as given, with the few that a
// built-in now stands for re-pointed, and nothing copied. An entry is usable when it is not
// empty and its file exists; only the entries a draw picks are looked up on disk, through the
// files port. Refers to the given list and port, which must outlive it, the list unchanged.
class SoundChoices {
  public:
    SoundChoices() = default;
    SoundChoices(const Files& files, const std::vector<std::string>& paths);  // none re-pointed
    SoundChoices(const Files& files, const std::vector<std::string>& paths,
                 const SoundRelocation& relocation);

    const std::vector<std::string>* paths() const { return paths_; }
    std::size_t size() const { return paths_ ? paths_->size() : 0; }
    const std::string& at(std::size_t index) const;
    bool usable(std::size_t index) const;
    // Where the path is in the list, looked for at `hint` first; none when it is not there.
    std::optional<std::size_t> find(const std::string& path, std::size_t hint) const;

    // A uniform pick among the usable entries other than `avoid`, or among every usable one
    // when all of them are `avoid` (none: avoid nothing); none when no entry is usable.
    std::optional<std::size_t> draw(const RandomIndex& random, const std::string* avoid) const;

  private:
    const Files* files_ = nullptr;
    const std::vector<std::string>* paths_ = nullptr;
    std::vector<std::pair<std::size_t, std::string>> moved_;  // by index
};

}  // namespace bellwick
