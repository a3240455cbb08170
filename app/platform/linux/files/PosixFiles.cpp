/*
 * Carries out file operations with POSIX calls and std::filesystem, reporting failures as error
 * codes or statuses. A read first runs on the caller's thread, checking each step of the path
 * against the mount table; if a step is not local, readAway() repeats it on a detached thread and
 * waits a limited time. Those threads share a count of pending reads with the object, which keeps
 * a dead server from collecting one stuck thread per call. Writes fill a temporary file beside the
 * target and then swap it in, so a reader sees the old content or the new, not a mixture.
 */
#include "platform/linux/files/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/linux/files/Descriptor.h"
#include "platform/linux/files/MountTable.h"
#include "platform/linux/files/RegularFile.h"

namespace bellwick {
namespace fs = std::filesystem;

namespace {

// Must run before any other call that may set errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

FileKind kindOf(const std::filesystem::file_status& status) {
    switch (status.type()) {
        case std::filesystem::file_type::regular:
            return FileKind::regular;
        case std::filesystem::file_type::directory:
            return FileKind::directory;
        // An entry whose status cannot be read and a link that dangles both come out as missing.
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::not_found:
            return FileKind::missing;
        default:
            return FileKind::other;
    }
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write() may take only part of the bytes, so the rest goes round again. On failure errno
        // is left for the caller to read.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::error_code copyBytes(int from, int to) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) return {};
        if (!writeAll(to, std::string_view(buf, static_cast<size_t>(n)))) return lastError();
    }
}

std::string tempName(const std::filesystem::path& target) {
    // The generator is not safe to share between threads, so each has its own. The name need not
    // be unique for certain: O_EXCL makes the open fail if it is taken.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(rng() & 0xffffffU);
}

}  // namespace

PosixFiles::PosixFiles(std::chrono::milliseconds answerLimit) : answerLimit_(answerLimit) {}

FileRead PosixFiles::read(const fs::path& path) const { return readUpTo(path, configFileLimit); }

FileRead PosixFiles::readUpTo(const fs::path& path, std::uintmax_t limit) const {
    // Taken anew for each read, so that file systems mounted since the last one are seen.
    const auto mounts = MountTable::current();
    auto result =
        regularfile::read(path, limit, [&](const fs::path& step) { return mounts.isLocal(step); });
    // The predicate is asked before a step is looked at, so noAnswer means that a link or the path
    // itself led to a file system that is not local, and that file system was not touched by name
    // lookup here.
    if (result.error != FileError::noAnswer) return result;
    return readAway(path, limit);
}

FileRead PosixFiles::readAway(const fs::path& path, std::uintmax_t limit) const {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<FileRead> read;
    };
    // Keyed by where the path starts: the mount it is on, or that of the link that leads away.
    const auto mounts = MountTable::current();
    const auto* mount = mounts.mountOf(path);
    const std::string key = mount ? mount->type + " " + mount->point.string() : path.string();
    {
        // Check and count share one lock, so two callers cannot both start a read for the same
        // key.
        std::lock_guard lock(waiting_->mutex);
        if (waiting_->reads[key] > 0)
            return {FileRead::Status::unreadable, {}, FileError::noAnswer};
        ++waiting_->reads[key];
    }
    auto outcome = std::make_shared<Outcome>();
    // The thread may outlive this call and even this object, so it holds copies and shared
    // pointers and does not capture `this`.
    std::thread([outcome, waiting = waiting_, key, path, limit] {
        auto read = regularfile::read(path, limit);
        {
            // The count drops before the result is published; the other way round, a caller that
            // had just got its answer could read again and be turned away.
            std::lock_guard lock(waiting->mutex);
            --waiting->reads[key];
        }
        std::lock_guard lock(outcome->mutex);
        outcome->read = std::move(read);
        outcome->done.notify_all();
    }).detach();
    std::unique_lock lock(outcome->mutex);
    // The predicate also covers a read that finished before the wait began. After a timeout the
    // thread carries on and its count stays up until the read returns.
    if (!outcome->done.wait_for(lock, answerLimit_, [&] { return outcome->read.has_value(); }))
        return {FileRead::Status::unreadable, {}, FileError::noAnswer};
    return std::move(*outcome->read);
}

std::error_code PosixFiles::writeAtomically(const fs::path& requested, std::string_view bytes,
                                            const WriteOptions& options) {
    // A dotfile kept as a symlink stays one: the file it points at is replaced, or created when
    // the link dangles (a dotfiles folder not filled in yet).
    const auto resolved = regularfile::resolve(requested);
    if (resolved.error) return resolved.error;
    const auto& path = resolved.path;
    if (resolved.exists) {
        // Never a device, a FIFO or a folder, whoever we run as.
        if (!S_ISREG(resolved.st.st_mode)) return FileError::notRegularFile;
        if (auto refused = regularfile::mayReplace(resolved.st)) return refused;
    }
    // An expected file without a version means there must be none yet, so both existing when
    // unexpected and missing when expected count as a change.
    if (options.expected && options.expected->version.has_value() != resolved.exists)
        return FileError::changed;
    const auto dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const mode_t mode =
        resolved.exists ? (resolved.st.st_mode & 07777) : static_cast<mode_t>(options.newMode);

    // In the target's own folder, because rename() cannot cross file systems.
    const auto temp = dir / tempName(path);
    // Only the owner can open the file until it is complete; fchmod() then sets the final mode,
    // which the umask does not affect.
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return lastError();
    // The error arrives as an argument, so errno has been read before unlink() can change it.
    auto fail = [&](std::error_code ec) {
        ::unlink(temp.c_str());
        return ec;
    };
    if (!writeAll(fd.get(), bytes)) return fail(lastError());
    if (::fchmod(fd.get(), mode) != 0) return fail(lastError());
    if (resolved.exists &&
        (resolved.st.st_uid != ::geteuid() || resolved.st.st_gid != ::getegid()) &&
        ::fchown(fd.get(), resolved.st.st_uid, resolved.st.st_gid) != 0) {
        // Another group of the user's may be out of reach; another owner never is given away.
        if (resolved.st.st_uid != ::geteuid()) return fail(FileError::ownerNotKept);
    }
    // The data reaches the disk before the name does; otherwise a crash after the rename could
    // leave an empty or partial file under the target's name.
    if (::fsync(fd.get()) != 0) return fail(lastError());
    if (auto closed = fd.close()) return fail(closed);
    if (options.expected) {
        // replaceIfUnchanged() removes the temporary file itself when it fails, so fail() is not
        // needed.
        if (auto error = regularfile::replaceIfUnchanged(temp, path, *options.expected))
            return error;
    } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail(lastError());
    }
    // Syncing the folder makes the rename itself last through a crash. A failure is ignored
    // because the new file is already in place.
    Descriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) (void)::fsync(folder.get());
    return {};
}

FileStatus PosixFiles::status(const std::filesystem::path& path) const {
    FileStatus result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Nothing at the path is an answer and not an error; stat() follows links, so a dangling
        // link counts as well.
        if (errno != ENOENT && errno != ENOTDIR) result.error = lastError();
        return result;
    }
    result.kind = S_ISREG(st.st_mode)   ? FileKind::regular
                  : S_ISDIR(st.st_mode) ? FileKind::directory
                                        : FileKind::other;
    result.mode = st.st_mode & 07777;
    // The file's time is cut to whole seconds and the age rounded down: modified at 100.9 and
    // asked at 102.5 gives 2. A time in the future gives a negative age or zero.
    result.sinceModified = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime));
    return result;
}

DirectoryListing PosixFiles::list(const std::filesystem::path& folder) const {
    DirectoryListing listing;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        DirectoryEntry entry{it->path()};
        // An entry that vanishes or cannot be looked at must not end the listing, so its error is
        // kept apart from `ec`.
        std::error_code ignored;
        entry.symlink = it->is_symlink(ignored);
        entry.kind = kindOf(it->status(ignored));
        listing.entries.push_back(std::move(entry));
    }
    // If a step fails midway, the entries found so far are returned along with the error.
    listing.error = ec;
    return listing;
}

std::error_code PosixFiles::createDirectories(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec;
}

std::error_code PosixFiles::copy(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::optional<unsigned> mode) {
    // A FIFO in the source's place is refused instead of waited on.
    auto source = regularfile::open(from);
    if (source.status == FileRead::Status::missing)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (source.status != FileRead::Status::ok)
        return source.error == std::errc::is_a_directory ? FileError::notRegularFile : source.error;
    const Descriptor& in = source.fd;
    const struct stat& st = source.st;

    // What is at `to` goes first, so the copy never writes through a link or into a device.
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return lastError();
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) return lastError();
    std::error_code ec = copyBytes(in.get(), out.get());
    if (!ec && ::fchmod(out.get(), static_cast<mode_t>(mode.value_or(st.st_mode & 07777))) != 0)
        ec = lastError();
    if (!ec && ::fsync(out.get()) != 0) ec = lastError();
    // The file is closed either way, but an earlier error is the one reported.
    if (auto closed = out.close(); !ec) ec = closed;
    // A failed copy leaves no partial file behind.
    if (ec) ::unlink(to.c_str());
    return ec;
}

std::error_code PosixFiles::rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to, IfExists ifExists) {
    if (ifExists == IfExists::replace)
        return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Only these two mean that the flag is not supported; any other error, such as EEXIST, is the
    // answer.
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    // A file system without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    if (errno == EEXIST) return lastError();
    // Nor hard links: look first, then rename.
    struct stat st {};
    // lstat() does not follow links, so even a dangling link at `to` counts as existing.
    if (::lstat(to.c_str(), &st) == 0) return std::make_error_code(std::errc::file_exists);
    if (errno != ENOENT) return lastError();
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

std::error_code PosixFiles::remove(const std::filesystem::path& path) {
    std::error_code ec;
    // A path that does not exist is no error, and a folder is removed only when empty.
    std::filesystem::remove(path, ec);
    return ec;
}

}  // namespace bellwick
