#include "platform/linux/files/RegularFile.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

namespace bellwick::regularfile {
namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

std::int64_t modifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

FileVersion versionOf(const struct stat& st, std::string_view bytes) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            bytes.size(), modifiedNs(st), std::hash<std::string_view>{}(bytes)};
}

FileRead failed(std::error_code error) { return {FileRead::Status::unreadable, {}, error}; }

// The opened file's bytes, refused past the limit; its version is taken after the read, so a
// write that lands while it reads shows as a change.
FileRead readOpened(Opened& opened, std::uintmax_t limit) {
    if (static_cast<std::uintmax_t>(opened.st.st_size) > limit)
        return failed(make_error_code(FileError::tooLarge));
    FileRead result;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(opened.fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(lastError());
        }
        if (n == 0) break;
        // A file that grows while it is read, or one whose size says nothing (as in /proc).
        if (result.bytes.size() + static_cast<std::size_t>(n) > limit)
            return failed(make_error_code(FileError::tooLarge));
        result.bytes.append(buf, static_cast<std::size_t>(n));
    }
    struct stat after {};
    if (::fstat(opened.fd.get(), &after) != 0) return failed(lastError());
    result.status = FileRead::Status::ok;
    result.version = versionOf(after, result.bytes);
    return result;
}

// A read lease on an open file. The kernel grants one only while nobody has the file open for
// writing, and while it is held a writer that opens the file waits until it goes and breaks it,
// which shows. Not knowing (another user's file, a file system without leases, a file with other
// names through which a writer could reach it) counts as nobody.
class ReadLease {
  public:
    ReadLease(int fd, const struct stat& st) : fd_(fd) {
        if (st.st_nlink != 1) return;
        // A broken lease is signalled to its holder: SIGIO by default, which would end the app.
        // SIGURG is ignored unless handled.
        if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return;
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
            state_ = State::held;
        else if (errno == EAGAIN)
            state_ = State::writers;
    }
    ~ReadLease() {
        if (state_ == State::held) (void)::fcntl(fd_, F_SETLEASE, F_UNLCK);
    }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    // Someone has the file open for writing, or is opening it.
    bool writers() const {
        if (state_ == State::writers) return true;
        return state_ == State::held && ::fcntl(fd_, F_GETLEASE) != F_RDLCK;
    }

  private:
    enum class State { unknown, held, writers };
    int fd_;
    State state_ = State::unknown;
};

// The file the path leads to, still as expected, open so that a last look costs little.
std::optional<Opened> matching(const fs::path& path, const FileVersion& expected,
                               bool checkWriters) {
    auto opened = open(path);
    if (opened.status != FileRead::Status::ok) return std::nullopt;
    auto read = readOpened(opened, expected.size);
    if (read.status != FileRead::Status::ok || read.version != expected) return std::nullopt;
    if (checkWriters && ReadLease(opened.fd.get(), opened.st).writers()) return std::nullopt;
    return opened;
}

bool matches(const fs::path& path, const FileVersion& expected, bool checkWriters) {
    return matching(path, expected, checkWriters).has_value();
}

// Nothing happened to the file since it was read in full, as far as a look without reading it
// tells: the path still names it, and neither its size nor its time moved.
bool stillThere(const fs::path& path, const Opened& opened, const FileVersion& expected) {
    struct stat now {};
    struct stat named {};
    return ::fstat(opened.fd.get(), &now) == 0 && ::stat(path.c_str(), &named) == 0 &&
           named.st_ino == now.st_ino && named.st_dev == now.st_dev &&
           static_cast<std::uint64_t>(now.st_size) == expected.size &&
           modifiedNs(now) == expected.modifiedNs;
}

std::error_code changed() { return make_error_code(FileError::changed); }

bool exchange(const fs::path& a, const fs::path& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

std::error_code renameNoReplace(const fs::path& temp, const fs::path& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno == EEXIST) return changed();
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    // Without the flag: a hard link cannot replace either.
    if (::link(temp.c_str(), target.c_str()) == 0) return {};
    return errno == EEXIST ? changed() : lastError();
}

}  // namespace

Resolved resolve(const fs::path& path, const MayTouch& mayTouch) {
    Resolved result;
    result.path = path;
    for (int hops = 0; hops <= maximumLinks; ++hops) {
        if (mayTouch && !mayTouch(result.path)) {
            result.untouchable = true;
            return result;
        }
        if (::lstat(result.path.c_str(), &result.st) != 0) {
            if (errno != ENOENT) result.error = lastError();
            return result;
        }
        if (!S_ISLNK(result.st.st_mode)) {
            result.exists = true;
            return result;
        }
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        ssize_t n = ::readlink(result.path.c_str(), target.data(), target.size());
        if (n < 0) {
            result.error = lastError();
            return result;
        }
        target.resize(static_cast<std::size_t>(n));
        fs::path next(target);
        result.path = next.is_absolute() ? next : result.path.parent_path() / next;
    }
    result.error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return result;
}

Opened open(const fs::path& path, const MayTouch& mayTouch) {
    Opened opened;
    auto resolved = resolve(path, mayTouch);
    opened.untouchable = resolved.untouchable;
    if (resolved.untouchable) return opened;
    if (resolved.error) {
        opened.status = FileRead::Status::unreadable;
        opened.error = resolved.error;
        return opened;
    }
    if (!resolved.exists) return opened;
    // Looked at before it is opened: opening a device can have effects of its own.
    if (!S_ISREG(resolved.st.st_mode)) {
        opened.status = FileRead::Status::unreadable;
        opened.error = S_ISDIR(resolved.st.st_mode)
                           ? std::make_error_code(std::errc::is_a_directory)
                           : make_error_code(FileError::notRegularFile);
        return opened;
    }
    opened.fd = Descriptor(
        ::open(resolved.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!opened.fd.valid()) {
        opened.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::unreadable;
        if (errno != ENOENT) opened.error = lastError();
        return opened;
    }
    // What was swapped in after the look is refused all the same.
    if (::fstat(opened.fd.get(), &opened.st) != 0 || !S_ISREG(opened.st.st_mode)) {
        opened.status = FileRead::Status::unreadable;
        opened.error = make_error_code(FileError::notRegularFile);
        opened.fd = Descriptor();
        return opened;
    }
    opened.status = FileRead::Status::ok;
    return opened;
}

FileRead read(const fs::path& path, std::uintmax_t limit, const MayTouch& mayTouch) {
    auto opened = open(path, mayTouch);
    if (opened.untouchable) return failed(make_error_code(FileError::noAnswer));
    if (opened.status != FileRead::Status::ok) return {opened.status, {}, opened.error};
    return readOpened(opened, limit);
}

std::error_code mayReplace(const struct stat& st) {
    const uid_t me = ::geteuid();
    if (me != 0 && st.st_uid != me) return make_error_code(FileError::ownerNotKept);
    const mode_t writeBits = me == 0 ? (S_IWUSR | S_IWGRP | S_IWOTH) : S_IWUSR;
    if ((st.st_mode & writeBits) == 0) return make_error_code(FileError::readOnly);
    return {};
}

std::error_code replaceIfUnchanged(const fs::path& temp, const fs::path& target,
                                   const ExpectedFile& expected) {
    auto discard = [&](std::error_code error) {
        ::unlink(temp.c_str());
        return error;
    };
    if (!expected.version) return discard(renameNoReplace(temp, target));
    struct stat ours {};
    if (::lstat(temp.c_str(), &ours) != 0) return discard(lastError());
    // The last look before the swap catches nearly every change without showing our copy to
    // anyone; the look after it catches the rest. The lease is held through both, so that a
    // save in place that starts in between waits and shows, and we are done before it lands.
    const auto before = matching(target, *expected.version, false);
    if (!before) return discard(changed());
    const ReadLease lease(before->fd.get(), before->st);
    if (lease.writers() || !stillThere(target, *before, *expected.version))
        return discard(changed());
    if (!exchange(temp, target)) {
        if (errno == ENOENT) return discard(changed());
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return discard(lastError());
        // No atomic swap here: the look just taken has to do.
        return ::rename(temp.c_str(), target.c_str()) == 0 ? std::error_code()
                                                           : discard(lastError());
    }
    // `temp` now names what `target` held a moment ago.
    if (!lease.writers() && matches(temp, *expected.version, false) && !lease.writers())
        return discard({});
    if (exchange(temp, target)) {
        // A file put in our copy's place in the meantime is the newest of all: it goes back.
        struct stat back {};
        if (::lstat(temp.c_str(), &back) == 0 && back.st_ino != ours.st_ino)
            (void)exchange(temp, target);
    }
    return discard(changed());
}

}  // namespace bellwick::regularfile
