#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bellwick {

// Which file a read found and what it held: a later read that finds the same file unchanged
// gives the same version.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t hash = 0;  // of the bytes
    bool operator==(const FileVersion&) const = default;
};

// What a write may replace: the file as a read found it, or no file at all.
struct ExpectedFile {
    std::optional<FileVersion> version;  // none: there must be none
    bool operator==(const ExpectedFile&) const = default;
};

// The most a read takes in: a configuration file, and a list Bellwick stores.
inline constexpr std::uintmax_t configFileLimit = std::uintmax_t{16} << 20U;
inline constexpr std::uintmax_t storedListLimit = std::uintmax_t{4} << 10U;
// The deepest nesting of arrays and objects a configuration file may have, far beyond what any
// needs: deeper ones count as broken, so that no later step recurses without bound.
inline constexpr int configNestingLimit = 256;

struct FileRead {
    enum class Status { ok, missing, unreadable };
    Status status = Status::missing;
    std::string bytes;
    std::error_code error;  // why it could not be read
    // Of an ok read, where the disk can tell.
    std::optional<FileVersion> version = std::nullopt;

    // What a write that replaces exactly what this read found expects; none when the read
    // found nothing it could name.
    std::optional<ExpectedFile> expected() const {
        if (status == Status::missing) return ExpectedFile{};
        if (status == Status::ok && version) return ExpectedFile{version};
        return std::nullopt;
    }
};

// What a path names, symlinks followed; a dangling link names nothing.
enum class FileKind { missing, regular, directory, other };

struct FileStatus {
    FileKind kind = FileKind::missing;
    unsigned mode = 0;      // permission bits
    std::error_code error;  // why it could not be looked at; unset for a plain missing file
    std::chrono::seconds sinceModified{0};  // how long ago it was last written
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
    // Replace only this: a file that changed since it was read, or one that turned up where
    // there was none, stays as it is and the write fails with FileError::changed. Unset:
    // whatever is there.
    std::optional<ExpectedFile> expected = std::nullopt;
};

enum class IfExists { replace, fail };

// Errors of the file port that the system has no errno for.
enum class FileError {
    notRegularFile = 1,
    tooLarge,
    changed,       // since it was read
    keptChanging,  // at every try
    readOnly,      // its permissions say so, whoever may override them
    ownerNotKept,  // another user's file, which a replacement could not keep theirs
    noAnswer,      // a network file system that did not answer in time
};
const std::error_category& fileErrorCategory();
std::error_code make_error_code(FileError error);

// The disk as the core sees it. Every call reports its failure rather than throwing; a path
// is used as given. Safe to call from several threads at once.
//
// Files that the user or another program owns are read and written through one path: only a
// regular file is read or replaced (a FIFO, a device or a folder is FileError::notRegularFile
// and never opened for writing, nor waited on), symlinks are followed to the file they name,
// and a read takes in at most its limit (FileError::tooLarge beyond it).
class Files {
  public:
    virtual ~Files() = default;

    // At most configFileLimit bytes.
    virtual FileRead read(const std::filesystem::path& path) const = 0;
    virtual FileRead readUpTo(const std::filesystem::path& path, std::uintmax_t limit) const {
        auto result = read(path);
        if (result.status == FileRead::Status::ok && result.bytes.size() > limit)
            return {FileRead::Status::unreadable, {}, make_error_code(FileError::tooLarge)};
        return result;
    }
    // Temp file in the same folder, fsync, rename. An existing file keeps its permission bits
    // and owner (or stays, FileError::ownerNotKept, when its owner cannot be kept); one whose
    // permissions make it read-only stays too (FileError::readOnly). A file kept as a symlink
    // stays one, and the file it points at is replaced.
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
