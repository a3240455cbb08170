/*
 * Reads whole files, and replaces them in such a way that a reader finds either the old content or
 * the new one. A write first follows symlinks to the real file, then fills a temporary file beside
 * it, gives it the mode and, where possible, the owner of the old file, syncs it and renames it
 * over the target. The rename comes last, so a failure before it leaves the target as it was.
 */
#include "platform/linux/files/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>

namespace bellwick {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write() may take fewer bytes than offered: if it takes 60 of 100, the view shrinks to
        // the last 40 for the next round.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string tempName(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(rng() & 0xffffffU);
}

// A dotfile kept as a symlink stays one: the file it points at is replaced, or created when
// the link dangles (a dotfiles folder not filled in yet). None for a loop.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) {
    auto current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // This is also false for a path that does not exist, which is how a dangling link ends:
        // current is then the missing target.
        if (!std::filesystem::is_symlink(current, ec)) return current;
        auto target = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
        // A relative target counts from the folder of the link, not from the working directory:
        // /etc/a pointing to b/c leads to /etc/b/c.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return std::nullopt;
}

}  // namespace

FileRead PosixFiles::read(const std::filesystem::path& path) const {
    FileRead result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = lastError();
        // Only ENOENT means there is no file; a permission error, say, must not look like an
        // absent file.
        result.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::unreadable;
        return result;
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so it has to be told apart here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.status = FileRead::Status::unreadable;
        result.error = std::make_error_code(std::errc::is_a_directory);
        return result;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = lastError();
            result.status = FileRead::Status::unreadable;
            // A caller never gets the part read before the failure.
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        result.bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    result.status = FileRead::Status::ok;
    return result;
}

std::error_code PosixFiles::writeAtomically(const std::filesystem::path& requested,
                                            std::string_view bytes, unsigned newMode) {
    auto resolved = linkTarget(requested);
    if (!resolved) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    const auto& path = *resolved;
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : static_cast<mode_t>(newMode);

    // The temporary file shares the target's folder because rename() cannot cross filesystems.
    const auto temp = dir / tempName(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return lastError();
    // Callers pass lastError() as the argument, so errno is read before close() and unlink() can
    // change it.
    auto fail = [&](std::error_code ec) {
        ::close(fd);
        ::unlink(temp.c_str());
        return ec;
    };
    if (!writeAll(fd, bytes)) return fail(lastError());
    // The file was created with 0600, so others cannot open it while it fills; fchmod() then sets
    // the final mode, unaffected by the umask.
    if (::fchmod(fd, mode) != 0) return fail(lastError());
    // Keeping the owner needs privileges we may lack; the file stays ours then.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
    // Data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) return fail(lastError());
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return lastError();
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto ec = lastError();
        ::unlink(temp.c_str());
        return ec;
    }
    // Syncing the folder makes the rename itself durable. The new file is already in place, so a
    // failure here is not reported.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

}  // namespace bellwick
