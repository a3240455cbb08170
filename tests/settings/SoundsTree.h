#pragma once

#include <string>
#include <vector>

#include "settings/BuiltInCatalogue.h"
#include "support/TempDir.h"

namespace bellwick::test {

// A resource directory holding a small "Sounds" tree of empty audio files.
class SoundsTree {
  public:
    explicit SoundsTree(const std::vector<std::string>& files = {}) {
        for (const auto& f : files) add(f);
    }
    // "Valley Girl/Wifi On 1.mp3" → <resources>/Sounds/Valley Girl/Wifi On 1.mp3
    std::string add(const std::string& relative) const {
        return dir_.write("res/Sounds/" + relative, "").string();
    }
    std::string path(const std::string& relative) const {
        return (dir_.path() / "res/Sounds" / relative).string();
    }
    Resources resources() const { return {dir_.path() / "res"}; }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
};

}  // namespace bellwick::test
