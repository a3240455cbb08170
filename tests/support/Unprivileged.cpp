/*
 * Runs a test body in a forked child without root's powers, optionally with a small tmpfs mounted,
 * and turns the outcome into a string. The child calls confine, runs the body and ends with an
 * exit code: 0 for success, 1 for failed expectations, 2 for an exception, 3 for a failed setup.
 * Text about the last two travels through a pipe, which the parent reads to its end before it
 * reaps the child.
 */
#include "support/Unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

int failedParts() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return 0;
    int failed = 0;
    for (int i = 0; i < info->result()->total_part_count(); ++i)
        if (info->result()->GetTestPartResult(i).failed()) ++failed;
    return failed;
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string why(const std::string& step) { return step + ": " + std::strerror(errno); }

// In the child: the mount namespace with the small disk, and the user the body runs as. Empty
// when all went well.
std::string confine(const Confinement& c) {
    // Read before unshare: inside a new user namespace the ids show as the overflow id until the
    // maps are written.
    const bool root = ::geteuid() == 0;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (c.smallDisk) {
        if (::unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return why("unshare");
        auto same = [](unsigned id) {
            return std::to_string(id) + " " + std::to_string(id) + " 1";
        };
        // The kernel refuses an unprivileged gid_map until setgroups is denied, so the order
        // matters. Each map covers one id, mapped to itself: user 1000 gives "1000 1000 1".
        if (!root && !(writeFile("/proc/self/setgroups", "deny") &&
                       writeFile("/proc/self/uid_map", same(uid)) &&
                       writeFile("/proc/self/gid_map", same(gid))))
            return why("mapping the user into its namespace");
        // Without this, a mount made here could propagate back to the namespace the test came
        // from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return why("making the mounts private");
        std::error_code ec;
        fs::create_directories(*c.smallDisk, ec);
        const std::string options = "size=" + std::to_string(c.diskBytes) + ",mode=0755";
        if (::mount("tmpfs", c.smallDisk->c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0)
            return why("mounting the small disk");
    }
    if (root) {
        // The temp folder itself is the root's, 0700: nobody must be able to enter it.
        std::error_code ec;
        // Runs after the mount, so a small disk below this folder is handed over as well. Failing
        // on the folder itself is an error; entries inside are changed where possible.
        if (::lchown(c.owned.c_str(), nobody, nobody) != 0) return why("chown " + c.owned.string());
        for (fs::recursive_directory_iterator it(c.owned, ec), end; !ec && it != end;
             it.increment(ec))
            (void)::lchown(it->path().c_str(), nobody, nobody);
        // The user id goes last, because changing the groups needs the privileges that setresuid
        // gives up.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            return why("dropping to nobody");
    } else if (c.smallDisk) {
        // The namespace's creator holds every capability in it, which would pass over the
        // permission bits of the user's own files.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the call takes two structs of 32 bits each; all zero clears every
        // capability set.
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capset, &header, data) != 0) return why("dropping the capabilities");
    }
    return {};
}

}  // namespace

std::string runUnprivileged(const Confinement& confinement, const std::function<void()>& body) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return why("pipe");
    const pid_t pid = ::fork();
    if (pid < 0) return why("fork");
    if (pid == 0) {
        ::close(report[0]);
        if (auto problem = confine(confinement); !problem.empty()) {
            (void)!::write(report[1], problem.data(), problem.size());
            ::_exit(3);
        }
        // The fork copies failures the test already had, so only an increase counts against the
        // body.
        const int before = failedParts();
        try {
            body();
        } catch (const std::exception& e) {
            const std::string text = std::string("the body threw: ") + e.what();
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(2);
        }
        // _exit does not flush stdio, and the failures printed by gtest would be lost with the
        // buffer.
        std::fflush(stdout);
        ::_exit(failedParts() > before ? 1 : 0);
    }
    ::close(report[1]);
    std::string problem;
    char buf[512];
    // Ends at 0, when the child's write end is closed. Reading before waitpid means a long message
    // cannot fill the pipe and block both sides.
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        problem.append(buf, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (!problem.empty()) return problem;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        return "the unprivileged part failed (its failures are printed above)";
    return "the unprivileged part ended with status " + std::to_string(status);
}

}  // namespace bellwick::test
