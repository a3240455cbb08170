/*
 * Starts child programs with fork and exec, and either waits for their exit status or ties them to
 * the life of an object. Both ways go through spawn(), which prepares the child's output and
 * environment before the exec. rerunThisTest() builds a command line that runs this same
 * executable for the current test alone, and marks the child with an environment variable that
 * isRerunChild() looks for.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace bellwick::test {
namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
            bool quiet = false) {
    // The parent returns here, with the child's pid or with -1 when fork failed. The lines below
    // run only in the child, which never returns: it becomes the program, or exits with 127 when
    // the exec fails.
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (quiet) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
    }
    for (const auto& entry : extraEnvironment) {
        auto eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& extraEnvironment)
    : pid_(spawn(argv, extraEnvironment, true)) {}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // SIGTERM gets 200 polls of 10 ms, about two seconds, before SIGKILL ends the child.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

bool BackgroundProcess::running() const {
    return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

int runProgram(const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment) {
    pid_t pid = spawn(argv, extraEnvironment);
    return pid < 0 ? -1 : waitFor(pid);
}

int rerunThisTest(const std::vector<std::string>& launcher,
                  const std::vector<std::string>& extraEnvironment) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    std::vector<std::string> argv = launcher;
    // The link is resolved here because /proc/self would name the launcher once that is running.
    argv.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    argv.push_back("--gtest_filter=" + filter);
    auto environment = extraEnvironment;
    environment.push_back("BELLWICK_TEST_CHILD=" + filter);
    return runProgram(argv, environment);
}

bool isRerunChild() { return std::getenv("BELLWICK_TEST_CHILD") != nullptr; }

std::string findProgram(const std::string& name) {
    if (name == "python3" && ::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        auto end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        auto candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        // With "/usr/bin:/bin" start goes 0, 9, 14, and 14 is past the length of 13, which ends
        // the loop.
        start = end + 1;
    }
    return {};
}

}  // namespace bellwick::test
