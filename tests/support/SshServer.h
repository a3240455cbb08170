#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace bellwick::test {

// Another machine reached over SSH, for tests: Debian's sshd on loopback inside network, UTS,
// mount and process namespaces of its own (so its host name is its own, and everything its
// sessions start ends with it), with a host key of its own and a HOME of its own for the one
// user it lets in, this one, by a key pair made for the test. Nothing outside the namespaces
// can reach it; a client gets in through the program that client() writes.
class SshServer {
  public:
    struct Options {
        std::string hostName = "remotebox";
        // sshd's StreamLocalBindUnlink: whether a forward replaces a socket left behind by an
        // earlier connection. Debian's sshd does not.
        bool unlinksStaleSockets = false;
        // Set in every session, beside HOME (the remote HOME) and XDG_RUNTIME_DIR.
        std::map<std::string, std::string> sessionEnvironment;
    };

    explicit SshServer(Options options);
    SshServer() : SshServer(Options{}) {}
    ~SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    // Why the server could not be started here; empty once it listens.
    const std::string& problem() const { return problem_; }

    const std::string& hostName() const { return options_.hostName; }
    // The HOME its sessions get, and their XDG_RUNTIME_DIR.
    std::filesystem::path home() const { return dir_ / "remote-home"; }
    std::filesystem::path runtimeDir() const { return dir_ / "remote-run"; }
    std::filesystem::path log() const { return dir_ / "sshd.log"; }

    // Sets up `localHome` as a user's own OpenSSH would be for this server under the alias: a
    // key, known_hosts holding the server's host key, and ~/.ssh/config with a Host block.
    // Returns a program that runs ssh with that configuration inside the server's network, for
    // BELLWICK_SSH and for the tests' own connections. (ssh reads the configuration of the
    // passwd entry's home, not $HOME's, unless it is given one.)
    std::filesystem::path client(const std::filesystem::path& localHome,
                                 const std::string& alias) const;

    // The process whose network namespace the server listens in.
    pid_t namespacePid() const { return pid_; }
    // The argv that runs a program inside the server's network namespace.
    std::vector<std::string> inNetwork(const std::vector<std::string>& argv) const;

  private:
    bool waitUntilListening(std::chrono::milliseconds limit);

    Options options_;
    TempDir dir_;
    pid_t pid_ = -1;
    std::string problem_;
};

// Runs a program to its end with the given environment (only that), its output into `output`;
// the exit status, 128 + the signal when killed, -1 when it could not start or ran past the
// limit (it is killed then).
int runWithin(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const std::filesystem::path& output, std::chrono::milliseconds limit);

}  // namespace bellwick::test
