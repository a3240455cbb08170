#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace bellwick::test {

// The unprivileged user every Debian system has.
inline constexpr uid_t nobody = 65534;

// Runs `check` as `nobody` in a child process, or directly when the test is not root, and says
// whether it held. The child does only what `check` does, then exits.
inline bool asUnprivileged(const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where a test needs the file permissions a user meets, or a disk that fills up.
struct Confinement {
    // Handed to the user the body runs as (when the test runs as root): the temp folder the
    // body works in.
    std::filesystem::path owned;
    // A tmpfs of `diskBytes` mounted here first, in a mount namespace of the body's own, so
    // the disk it is on can be filled without filling any other.
    std::optional<std::filesystem::path> smallDisk = std::nullopt;
    std::size_t diskBytes = std::size_t{256} * 1024;
};

// Runs `body` in a child process without privileges: as the test's own user, or as nobody
// when the suite runs as root, so a read-only folder is read-only to it. The body's gtest
// expectations are printed from the child as they fail. Empty when the body ran and none of
// its expectations failed; otherwise what went wrong, for the parent to report.
std::string runUnprivileged(const Confinement& confinement, const std::function<void()>& body);

}  // namespace bellwick::test
