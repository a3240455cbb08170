#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace bellwick {

struct FileRead {
    enum class Status { ok, missing, unreadable };
    Status status = Status::missing;
    std::string bytes;
    std::error_code error;  // why it could not be read
};

// Whole-file reads and atomic replacement of files.
class Files {
  public:
    virtual ~Files() = default;
    virtual FileRead read(const std::filesystem::path& path) const = 0;
    // Temp file in the same folder, fsync, rename. An existing file keeps its permission bits
    // and owner; a new one gets newMode.
    virtual std::error_code writeAtomically(const std::filesystem::path& path,
                                            std::string_view bytes, unsigned newMode = 0644) = 0;
};

}  // namespace bellwick
