#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bellwick {

struct FileRead {
    enum class Status { ok, missing, unreadable };
    Status status = Status::missing;
    std::string bytes;
    std::error_code error;  // why it could not be read
};

// What a path names, symlinks followed; a dangling link names nothing.
enum class FileKind { missing, regular, directory, other };

struct FileStatus {
    FileKind kind = FileKind::missing;
    unsigned mode = 0;      // permission bits
    std::error_code error;  // why it could not be looked at; unset for a plain missing file
};

struct DirectoryEntry {
    std::filesystem::path path;
    FileKind kind = FileKind::missing;  // of what the entry names, links followed
    bool symlink = false;               // the entry itself is a symlink
};

struct DirectoryListing {
    std::vector<DirectoryEntry> entries;  // in the folder's own order
    std::error_code error;                // set when the folder could not be read to its end
};

struct WriteOptions {
    unsigned newMode = 0644;  // for a file that does not exist yet
};

enum class IfExists { replace, fail };

// Errors of the file port that the system has no errno for.
enum class FileError { notRegularFile = 1 };
const std::error_category& fileErrorCategory();
std::error_code make_error_code(FileError error);

// The disk as the core sees it. Every call reports its failure rather than throwing; a path
// is used as given. Safe to call from several threads at once.
class Files {
  public:
    virtual ~Files() = default;

    virtual FileRead read(const std::filesystem::path& path) const = 0;
    // Temp file in the same folder, fsync, rename. An existing file keeps its permission bits
    // and owner; a file kept as a symlink stays one, and the file it points at is replaced.
    virtual std::error_code writeAtomically(const std::filesystem::path& path,
                                            std::string_view bytes,
                                            const WriteOptions& options) = 0;

    virtual FileStatus status(const std::filesystem::path& path) const = 0;
    bool exists(const std::filesystem::path& path) const {
        return status(path).kind != FileKind::missing;
    }
    virtual DirectoryListing list(const std::filesystem::path& folder) const = 0;
    // The folder and any missing parents; one that exists already is fine.
    virtual std::error_code createDirectories(const std::filesystem::path& folder) = 0;
    // Copies a regular file's bytes to a new file `to`, in place of whatever had that name, and
    // has them on disk before it returns. The copy gets `mode`, or the source's permission bits
    // without one. A failed copy leaves no partial file behind.
    virtual std::error_code copy(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::optional<unsigned> mode) = 0;
    // Within one file system. With IfExists::fail an existing `to` stays, and the error is
    // file_exists.
    virtual std::error_code rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to, IfExists ifExists) = 0;
    // A file, a symlink itself, or an empty folder; a missing path is no error.
    virtual std::error_code remove(const std::filesystem::path& path) = 0;
};

}  // namespace bellwick

template <>
struct std::is_error_code_enum<bellwick::FileError> : std::true_type {};
