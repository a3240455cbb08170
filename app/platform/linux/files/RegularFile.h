#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/Files.h"
#include "platform/linux/files/Descriptor.h"

// The one path by which every file of the user's or of another program is read and replaced:
// symlinks followed by hand, the final name opened without following a link and without
// blocking, regular files only, a size cap, and replacement only of the file as it was read.
namespace bellwick::regularfile {

inline constexpr int maximumLinks = 40;

// Whether a step may touch a path now; false hands the whole read to a thread that may wait.
using MayTouch = std::function<bool(const std::filesystem::path&)>;

struct Resolved {
    std::filesystem::path path;  // what the links lead to
    bool exists = false;
    struct stat st {};  // of it, not following a link, when it exists
    std::error_code error;
    bool untouchable = false;  // a step MayTouch refused
};
Resolved resolve(const std::filesystem::path& path, const MayTouch& mayTouch = {});

struct Opened {
    FileRead::Status status = FileRead::Status::missing;
    Descriptor fd;
    struct stat st {};
    std::error_code error;
    bool untouchable = false;
};
// The regular file the path leads to, open for reading.
Opened open(const std::filesystem::path& path, const MayTouch& mayTouch = {});

// The whole file, at most `limit` bytes, with its version.
FileRead read(const std::filesystem::path& path, std::uintmax_t limit,
              const MayTouch& mayTouch = {});

// Whether the file whose folder the caller may write can be replaced by this process as it
// is: not read-only by its permissions (even for root, who could override them), and its
// owner one a replacement can keep.
std::error_code mayReplace(const struct stat& st);

// Puts `temp` in the place of `target`, a file of the same folder, only while `target` is still
// as `expected` says; otherwise `temp` goes, `target` stays, and the error is
// FileError::changed. Where the file system can swap two names atomically, the file that was
// replaced is checked after the swap, so that no save of another program's that lands in
// between is lost: a different file, different bytes, or a writer that still has it open swaps
// it back.
std::error_code replaceIfUnchanged(const std::filesystem::path& temp,
                                   const std::filesystem::path& target,
                                   const ExpectedFile& expected);

}  // namespace bellwick::regularfile
