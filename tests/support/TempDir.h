#pragma once

#include <filesystem>
#include <string>

namespace bellwick::test {

// A fresh directory removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir();
    // Below `base` instead of the system's temporary folder.
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& part) const { return path_ / part; }
    // Writes a file, creating parent folders.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace bellwick::test
