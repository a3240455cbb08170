/*
 * Gives agent tests a throwaway home on the real file system. AgentTestHome makes a temp
 * directory, puts the home and a small helper script inside it, and points FakeFileLocations at
 * both. Code under test takes its paths from locations and works on them through files, and
 * readText and modeOf then show what ended up on disk.
 */
#pragma once

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileLocations.h"
#include "platform/linux/files/PosixFiles.h"
#include "support/ScriptedFiles.h"
#include "support/TempDir.h"

namespace bellwick::test {

// A home directory and an application build whose helper may be missing.
class FakeFileLocations final : public FileLocations {
  public:
    std::filesystem::path homePath;
    // Empty stands for a build without the helper; AgentTestHome fills it in, and a test may reset
    // it.
    std::optional<std::filesystem::path> helper;

    std::filesystem::path home() const override { return homePath; }
    std::filesystem::path configHome() const override { return homePath / ".config"; }
    std::optional<std::filesystem::path> applicationSupport() const override {
        return homePath / ".local/share";
    }
    std::optional<std::filesystem::path> resourceDirectory() const override { return {}; }
    std::optional<std::filesystem::path> auxiliaryExecutable(std::string_view name) const override {
        if (name != "bellwick-hook") return std::nullopt;
        return helper;
    }
};

inline std::string readText(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline unsigned modeOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    // Keeps the set-id and sticky bits beside the permissions. A result of 0 can also mean that
    // stat failed, and a symlink gives its target's mode.
    return st.st_mode & 07777;
}

// A temp HOME (its name may hold awkward characters), a helper tool to copy, and the real
// files adapter.
struct AgentTestHome {
    explicit AgentTestHome(const std::string& homeName = "home")
        : AgentTestHome(homeName, std::filesystem::temp_directory_path()) {}
    AgentTestHome(const std::string& homeName, const std::filesystem::path& base) : dir(base) {
        locations.homePath = dir / homeName;
        std::filesystem::create_directories(locations.homePath);
        locations.helper = dir.write("app/libexec/bellwick-hook", "#!/bin/sh\nexit 0\n");
    }
    // The path must be relative: joining an absolute one would replace the home and point outside
    // it.
    std::filesystem::path home(const std::string& relative) const {
        return locations.homePath / relative;
    }
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        auto path = home(relative);
        std::filesystem::create_directories(path.parent_path());
        // Replaces any earlier content. The temporary stream closes at the end of this statement,
        // so the bytes are written out before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TempDir dir;
    FakeFileLocations locations;
    PosixFiles files;
};

}  // namespace bellwick::test
