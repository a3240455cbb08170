/*
 * Runs a test's private session: a dbus-daemon, optionally an Xvfb display, and the command lines
 * and environments for programs started in it. Each server gets the write end of a pipe as
 * descriptor 3 and writes a line there once it is ready, and the constructor waits for that line
 * before going on. The first step that fails sets the error text and ends construction, so ok()
 * has to be checked before bus() is used. Waiting for a child to exit runs the Qt loop, so the
 * test's own D-Bus and window events are still handled meanwhile.
 */
#include "PrivateDesktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <fstream>

#include "support/EnvironmentEntry.h"
#include "support/QtLoop.h"

namespace bellwick::test {

// Everything that allocates is done before fork(): in the child of a process with several threads,
// another thread may have held the allocator's lock. argv[0] must be a path, as execve does not
// search PATH, and `env` is the child's whole environment. A program that cannot be executed ends
// with 127.
ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env,
                           const std::filesystem::path& output, int passFd) {
    std::vector<std::string> envStrings;
    envStrings.reserve(env.size());
    for (auto& [k, v] : env) envStrings.push_back(environmentEntry(k, v));
    std::vector<char*> args, envp;
    args.reserve(argv.size() + 1);
    envp.reserve(envStrings.size() + 1);
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The pointers are taken only after envStrings has stopped growing, since a reallocation would
    // move the strings.
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        // dup2 onto the same number changes nothing, so if passFd already is 3 its close-on-exec
        // flag would survive. Clearing the flag explicitly covers that case.
        if (passFd >= 0) {
            ::dup2(passFd, 3);
            ::fcntl(3, F_SETFD, 0);
        }
        ::setpgid(0, 0);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    // Once the status has been collected the pid is free for reuse, and a kill could hit an
    // unrelated process.
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void ChildProcess::signal(int signal) const {
    if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

// Polls without blocking from inside the Qt loop. The status is kept, because a child can be
// reaped only once; later calls return the kept value.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    if (status_) return status_;
    runQtLoopUntil(
        [this] {
            int status = 0;
            // An exit code is passed on as it is; a child ended by SIGKILL (9) gives 128 + 9 =
            // 137.
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_.has_value();
        },
        limit);
    return status_;
}

// Waits until the server is really gone before returning, and drops it so that the destructor and
// a second call have nothing left to stop.
void PrivateDesktop::killDisplay() {
    if (!xServer_) return;
    xServer_->signal(SIGKILL);
    xServer_->waitForExit(std::chrono::seconds(5));
    xServer_.reset();
}

// Returns the line without its newline. Gives none at the limit, on a read error, or when the
// writer closes before a newline, even if some text had arrived. Reading one byte at a time leaves
// what follows the newline in the descriptor.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 50 ms so that the deadline is looked at regularly; an interrupted
        // poll also just goes round again.
        if (::poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) return std::nullopt;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return std::nullopt;
}

namespace {

// The parent closes its write end right after the start. If the child dies without writing, the
// read then sees end of file at once instead of waiting out the 10 seconds.
std::optional<std::string> startWithPipe(std::optional<ChildProcess>& child,
                                         const std::vector<std::string>& argv,
                                         const std::filesystem::path& output) {
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program; it gets only the
    // copy made as descriptor 3.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    child.emplace(argv, std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}}, output,
                  fds[1]);
    ::close(fds[1]);
    auto line = readLine(fds[0], std::chrono::seconds(10));
    ::close(fds[0]);
    return line;
}

}  // namespace

bool PrivateDesktop::startBus() {
    const auto config = dir_.write(
        "bus.conf", "<busconfig><type>session</type><listen>unix:path=" + (dir_ / "bus").string() +
                        "</listen><auth>EXTERNAL</auth>"
                        "<policy context=\"default\"><allow send_destination=\"*\" "
                        "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                        "<allow own=\"*\"/></policy></busconfig>\n");
    auto address = startWithPipe(busDaemon_,
                                 {"/usr/bin/dbus-daemon", "--config-file=" + config.string(),
                                  "--nofork", "--nopidfile", "--print-address=3"},
                                 dir_ / "dbus.log");
    // The printed address serves only as the sign that the daemon is listening.
    if (!address) return false;
    // Without the daemon's guid, as a desktop session gives it: a bus started anew at the same
    // place is the same address.
    busAddress_ = "unix:path=" + (dir_ / "bus").string();
    // Qt keeps connections by name for the whole process, and connecting under a name in use
    // returns the existing connection. A new number each time, such as desktop-1 and then
    // desktop-2 after killBus(true), makes sure of a new one.
    static std::atomic<int> counter{0};
    bus_.emplace(QDBusConnection::connectToBus(QString::fromStdString(busAddress_),
                                               QStringLiteral("desktop-%1").arg(++counter)));
    return bus_->isConnected();
}

bool PrivateDesktop::killBus(bool again) {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    bus_.reset();
    if (busDaemon_) {
        busDaemon_->signal(SIGKILL);
        busDaemon_->waitForExit(std::chrono::seconds(5));
        busDaemon_.reset();
    }
    // A daemon ended by SIGKILL leaves its socket file behind, and the next one could not bind to
    // that path.
    std::filesystem::remove(dir_ / "bus");
    return !again || startBus();
}

PrivateDesktop::PrivateDesktop(bool withXDisplay, QSize screen) {
    if (!startBus()) {
        // bus_ is set only after the daemon has reported, so its presence tells the two failures
        // apart.
        error_ = bus_ ? "cannot connect to the private bus" : "dbus-daemon did not start";
        return;
    }
    if (withXDisplay) {
        // Width, height and colour depth, for example 1280x800x24 by default.
        const std::string size =
            std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
        auto display = startWithPipe(xServer_,
                                     {"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                                      "-screen", "0", size, "-nolock"},
                                     dir_ / "xvfb.log");
        if (!display) {
            error_ = "Xvfb did not start";
            return;
        }
        // With -displayfd Xvfb picks a free display number and writes it to the pipe; "7" becomes
        // ":7".
        display_ = ":" + *display;
    }
    // Tries command() once with a program that does nothing, so that a system refusing the
    // namespace gives one clear error here. A timeout yields no status, which differs from 0 as
    // well.
    ChildProcess probe(command("/bin/true"), {{"PATH", "/usr/bin:/bin"}}, dir_ / "unshare.log");
    if (probe.waitForExit(std::chrono::seconds(10)) != 0) {
        error_ = "cannot start programs in a network namespace of their own (unshare --net)";
        return;
    }
}

// The connection is closed while its daemon still runs. Both servers get SIGTERM before either is
// waited for, so they stop side by side; one that is still running after its 5 seconds is killed
// when its ChildProcess is destroyed.
PrivateDesktop::~PrivateDesktop() {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    bus_.reset();
    if (xServer_) xServer_->signal(SIGTERM);
    if (busDaemon_) busDaemon_->signal(SIGTERM);
    if (xServer_) xServer_->waitForExit(std::chrono::seconds(5));
    if (busDaemon_) busDaemon_->waitForExit(std::chrono::seconds(5));
}

std::vector<std::string> PrivateDesktop::command(const std::filesystem::path& program) const {
    std::vector<std::string> argv{"/usr/bin/unshare", "--net"};
    // Creating a network namespace takes privileges; an ordinary user gets them from a user
    // namespace, which this option creates while keeping the user's own id.
    if (::geteuid() != 0) argv.push_back("--map-current-user");
    argv.push_back("--");
    argv.push_back(program.string());
    return argv;
}

// Creates the runtime directory on disk as well, open to its owner alone as the XDG rules ask. The
// map is the complete environment: from the test's own, only the sanitizer options are carried
// over. DISPLAY is empty in a session without an X display.
std::map<std::string, std::string> PrivateDesktop::environment(
    const std::filesystem::path& home) const {
    std::filesystem::create_directories(home / ".run");
    std::filesystem::permissions(home / ".run", std::filesystem::perms::owner_all);
    std::map<std::string, std::string> env{
        {"HOME", home.string()},
        {"XDG_RUNTIME_DIR", (home / ".run").string()},
        {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
        {"DISPLAY", display_},
        {"QT_QPA_PLATFORM", "xcb"},
        {"PATH", "/usr/bin:/bin"},
        {"LANG", "C.UTF-8"},
        {"ASAN_OPTIONS", "detect_leaks=0"},
    };
    // No sound output: the suite's null sink belongs to the audio tests, which a stray
    // trigger sound from here would disturb. Benchmarks hand their own server in.
    env["PULSE_SERVER"] = "unix:" + (home / ".run" / "no-pulse").string();
    // Qt keeps caches until exit that a leak check would report as the app's failure.
    if (const char* v = std::getenv("ASAN_OPTIONS"))
        env["ASAN_OPTIONS"] = std::string(v) + ":detect_leaks=0";
    if (const char* v = std::getenv("UBSAN_OPTIONS")) env["UBSAN_OPTIONS"] = v;
    return env;
}

}  // namespace bellwick::test
