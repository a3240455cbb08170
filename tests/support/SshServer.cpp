/*
 * Starts a private sshd for a test and builds the client side that can reach it. The constructor
 * checks for root and the needed programs, makes the key pairs and the configuration, launches
 * sshd through unshare in fresh namespaces, and waits until its log says it listens; a failure
 * along the way is left in problem_. The process id of unshare ties the rest together: clients
 * enter its network namespace through nsenter, and the destructor kills it to end the server.
 * Child processes start through spawn(), with an explicit environment and their output appended to
 * a file.
 */
#include "support/SshServer.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fixed port is enough: each server listens in a network namespace of its own, so several can
// run side by side.
constexpr int kPort = 2222;

// A file that cannot be opened reads as empty text, so a log that does not exist yet is simply one
// without the awaited line.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text, fs::perms mode) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // The temporary stream above is closed by the end of its statement, so the text is on file
    // before the mode changes, even to one that forbids writing.
    fs::permissions(path, mode);
}

// Single quotes keep the shell from interpreting anything inside; a quote in the text closes the
// string, adds an escaped quote and reopens it. So it's becomes 'it'\''s'.
std::string quotedForSh(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Returns -1 when the program cannot be started. argv must not be empty, and argv[0] must be a
// path, since posix_spawn does not search PATH.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const fs::path& output) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> pairs;
    pairs.reserve(env.size());
    for (const auto& [name, value] : env) {
        pairs.push_back(name);
        pairs.back() += '=';
        pairs.back() += value;
    }
    // The pointers are taken only once `pairs` is complete; adding strings afterwards could move
    // them and leave envp dangling.
    std::vector<char*> envp;
    envp.reserve(pairs.size() + 1);
    for (auto& p : pairs) envp.push_back(p.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Standard error joins standard output in the file, which is how error messages and sshd's log
    // end up there.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

const std::map<std::string, std::string> kPlainEnvironment{{"PATH", "/usr/sbin:/usr/bin:/bin"},
                                                           {"LANG", "C.UTF-8"}};

}  // namespace

int runWithin(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const fs::path& output, std::chrono::milliseconds limit) {
    const pid_t pid = spawn(argv, env, output);
    if (pid < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polls instead of blocking, so that the deadline can be enforced; a killed child is still
    // waited for, so it does not stay a zombie.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    // An exit with 3 gives 3, while an end by SIGTERM, signal 15, gives 128 + 15 = 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

SshServer::SshServer(Options options) : options_(std::move(options)) {
    if (::geteuid() != 0) {
        problem_ = "needs root: network, UTS and mount namespaces and sshd's privilege separation";
        return;
    }
    for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen",
                                "/usr/bin/nsenter", "/usr/bin/unshare"})
        if (::access(program, X_OK) != 0) {
            problem_ = std::string(program) + " is missing (scripts/deps.sh test installs it)";
            return;
        }
    fs::create_directories(home());
    fs::create_directories(runtimeDir());
    fs::permissions(runtimeDir(), fs::perms::owner_all);
    // Captures the caller's objects by reference and is true only when ssh-keygen exits with 0
    // within 20 seconds; both runs append to the same log, which the problem text quotes.
    const auto keygen = [&](const fs::path& key) {
        return runWithin({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "test",
                          "-f", key.string()},
                         kPlainEnvironment, dir_ / "keygen.log", 20s) == 0;
    };
    if (!keygen(dir_ / "host_key") || !keygen(dir_ / "user_key")) {
        problem_ = "ssh-keygen failed: " + readAll(dir_ / "keygen.log");
        return;
    }
    fs::copy_file(dir_ / "user_key.pub", dir_ / "authorized_keys");

    // All variables share one SetEnv line, because sshd keeps the first such line and ignores
    // later ones. The quotes hold a value with spaces together: A set to "b c" adds "A=b c" as one
    // word.
    std::string setEnv =
        "SetEnv HOME=" + home().string() + " XDG_RUNTIME_DIR=" + runtimeDir().string();
    for (const auto& [name, value] : options_.sessionEnvironment) {
        setEnv += " \"";
        setEnv += name;
        setEnv += '=';
        setEnv += value;
        setEnv += '"';
    }
    const std::string config = "Port " + std::to_string(kPort) +
                               "\n"
                               "ListenAddress 127.0.0.1\n"
                               "HostKey " +
                               (dir_ / "host_key").string() +
                               "\n"
                               "AuthorizedKeysFile " +
                               (dir_ / "authorized_keys").string() +
                               "\n"
                               "PidFile none\n"
                               "UsePAM no\n"
                               // The test's files live below the world-writable /tmp.
                               "StrictModes no\n"
                               "PermitRootLogin prohibit-password\n"
                               "PasswordAuthentication no\n"
                               "KbdInteractiveAuthentication no\n"
                               "AllowStreamLocalForwarding yes\n"
                               "StreamLocalBindUnlink " +
                               std::string(options_.unlinksStaleSockets ? "yes" : "no") + "\n" +
                               setEnv + "\nLogLevel VERBOSE\n";
    writeFile(dir_ / "sshd_config", config, fs::perms::owner_read | fs::perms::owner_write);

    // sshd wants its privilege separation folder, which a system without a running sshd may
    // lack: a /run of the server's own holds it.
    const std::string script =
        "ip link set lo up && hostname \"$1\" && mount -t tmpfs -o mode=0755 tmpfs /run && "
        "mkdir -m 0755 /run/sshd && exec /usr/sbin/sshd -D -e -f \"$2\"";
    // The word after the script becomes $0, the host name $1 and the configuration path $2, so the
    // shell does not parse either value as code. With --fork, pid_ is unshare itself, which has
    // entered the new network namespace and is the target for nsenter; --kill-child takes its
    // child down with it. The execs make sshd that child, -D keeps it in the foreground, and -e
    // sends its messages to log().
    pid_ = spawn({"/usr/bin/unshare", "--net", "--uts", "--mount", "--pid", "--fork",
                  "--kill-child", "--mount-proc", "/bin/sh", "-c", script, "sh", options_.hostName,
                  (dir_ / "sshd_config").string()},
                 kPlainEnvironment, log());
    if (pid_ < 0) {
        problem_ = "cannot start unshare";
        return;
    }
    if (!waitUntilListening(15s)) problem_ = "sshd did not come up: " + readAll(log());
}

SshServer::~SshServer() {
    if (pid_ > 0) {
        // The namespace's first process goes with unshare, and every process in it with that.
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Watches both the log and the process, so an sshd that exits at once is reported without using up
// the limit.
bool SshServer::waitUntilListening(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(log()).find("Server listening on 127.0.0.1 port") != std::string::npos)
            return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped here and its number may be reused, so the destructor must
            // not signal it.
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Usable only while the server runs, since pid_ names the namespace. Only the network is entered:
// the program keeps the test's own view of files and host name.
std::vector<std::string> SshServer::inNetwork(const std::vector<std::string>& argv) const {
    std::vector<std::string> all{"/usr/bin/nsenter", "-t", std::to_string(pid_), "-n", "--"};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

fs::path SshServer::client(const fs::path& localHome, const std::string& alias) const {
    const fs::path ssh = localHome / ".ssh";
    fs::create_directories(ssh);
    fs::permissions(ssh, fs::perms::owner_all);
    // ssh refuses a private key that others can read, hence the owner-only mode.
    writeFile(ssh / "id_ed25519", readAll(dir_ / "user_key"),
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string hostKey = readAll(dir_ / "host_key.pub");
    writeFile(ssh / "known_hosts", "[127.0.0.1]:" + std::to_string(kPort) + " " + hostKey,
              fs::perms::owner_read | fs::perms::owner_write);
    const passwd* user = ::getpwuid(::geteuid());
    writeFile(ssh / "config",
              "Host " + alias + "\n    HostName 127.0.0.1\n    Port " + std::to_string(kPort) +
                  "\n    User " + std::string(user ? user->pw_name : "root") +
                  "\n    IdentityFile " + (ssh / "id_ed25519").string() +
                  "\n    IdentitiesOnly yes\n    UserKnownHostsFile " +
                  (ssh / "known_hosts").string() + "\n    GlobalKnownHostsFile /dev/null\n",
              fs::perms::owner_read | fs::perms::owner_write);
    fs::path program = localHome / ("ssh-to-" + alias);
    // The process id is written into the script, so the program is good for this server's lifetime
    // only. "$@" hands the caller's arguments on unsplit, after the -F option that selects the
    // configuration.
    writeFile(program,
              "#!/bin/sh\nexec /usr/bin/nsenter -t " + std::to_string(pid_) +
                  " -n -- /usr/bin/ssh -F " + quotedForSh((ssh / "config").string()) + " \"$@\"\n",
              fs::perms::owner_all);
    return program;
}

}  // namespace bellwick::test
