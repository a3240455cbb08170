#include "platform/linux/files/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace bellwick {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

FileKind kindOf(const std::filesystem::file_status& status) {
    switch (status.type()) {
        case std::filesystem::file_type::regular:
            return FileKind::regular;
        case std::filesystem::file_type::directory:
            return FileKind::directory;
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::not_found:
            return FileKind::missing;
        default:
            return FileKind::other;
    }
}

// Closes on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // The close's own error counts: on some file systems it is where a failed write shows.
    std::error_code close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code() : lastError();
    }

  private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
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
        if (!std::filesystem::is_symlink(current, ec)) return current;
        auto target = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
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
        result.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::unreadable;
        return result;
    }
    struct stat st {};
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
                                            std::string_view bytes, const WriteOptions& options) {
    auto resolved = linkTarget(requested);
    if (!resolved) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    const auto& path = *resolved;
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : static_cast<mode_t>(options.newMode);

    const auto temp = dir / tempName(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return lastError();
    auto fail = [&](std::error_code ec) {
        ::close(fd);
        ::unlink(temp.c_str());
        return ec;
    };
    if (!writeAll(fd, bytes)) return fail(lastError());
    if (::fchmod(fd, mode) != 0) return fail(lastError());
    // Keeping the owner needs privileges we may lack; the file stays ours then.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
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
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

FileStatus PosixFiles::status(const std::filesystem::path& path) const {
    FileStatus result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) result.error = lastError();
        return result;
    }
    result.kind = S_ISREG(st.st_mode)   ? FileKind::regular
                  : S_ISDIR(st.st_mode) ? FileKind::directory
                                        : FileKind::other;
    result.mode = st.st_mode & 07777;
    return result;
}

DirectoryListing PosixFiles::list(const std::filesystem::path& folder) const {
    DirectoryListing listing;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        DirectoryEntry entry{it->path()};
        std::error_code ignored;
        entry.symlink = it->is_symlink(ignored);
        entry.kind = kindOf(it->status(ignored));
        listing.entries.push_back(std::move(entry));
    }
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
    // Non-blocking, so a FIFO in the source's place is refused instead of waited on.
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid()) return lastError();
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return lastError();
    if (!S_ISREG(st.st_mode)) return FileError::notRegularFile;

    // What is at `to` goes first, so the copy never writes through a link or into a device.
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return lastError();
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) return lastError();
    std::error_code ec = copyBytes(in.get(), out.get());
    if (!ec && ::fchmod(out.get(), static_cast<mode_t>(mode.value_or(st.st_mode & 07777))) != 0)
        ec = lastError();
    if (!ec && ::fsync(out.get()) != 0) ec = lastError();
    if (auto closed = out.close(); !ec) ec = closed;
    if (ec) ::unlink(to.c_str());
    return ec;
}

std::error_code PosixFiles::rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to, IfExists ifExists) {
    if (ifExists == IfExists::replace)
        return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    // A file system without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    if (errno == EEXIST) return lastError();
    // Nor hard links: look first, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return std::make_error_code(std::errc::file_exists);
    if (errno != ENOENT) return lastError();
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

std::error_code PosixFiles::remove(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ec;
}

}  // namespace bellwick
