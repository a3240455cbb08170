#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/RemoteShell.h"

namespace bellwick {

// The user's own OpenSSH client to one host: their ~/.ssh/config, keys, agent and known_hosts.
// It never asks for anything (BatchMode): a host it cannot reach with what the user has set up
// is an error, never a password prompt. Host keys are always checked: where the user's own
// setting turns that off, it is turned on again. One master connection (ControlMaster) carries
// every script of a session, so a dozen small steps cost one login. That connection forwards
// nothing: the forwarding the user's configuration asks for belongs to their own sessions.
class OpenSshConnection final : public RemoteConnection {
  public:
    // `ssh` is the program to run: BELLWICK_SSH when it is set, "ssh" otherwise.
    OpenSshConnection(std::string host, std::string ssh = program());
    ~OpenSshConnection() override;
    OpenSshConnection(const OpenSshConnection&) = delete;
    OpenSshConnection& operator=(const OpenSshConnection&) = delete;

    static std::string program();
    // The command line the remote login shell is given: it holds no user data, only the
    // length of the script that follows on standard input, which sh then reads and runs.
    static std::string scriptCommand(std::size_t length);

    std::optional<std::string> open() override;
    bool isOpen() const { return open_; }

    RemoteRun run(std::string_view script, std::string_view input = {}) override;

    RemoteRun runFresh(std::string_view script) override;
    bool forward(const std::string& remotePath, const std::string& localPath,
                 std::string& error) override;
    bool cancelForward(const std::string& remotePath, const std::string& localPath) override;

    void close() override;

  private:
    std::vector<std::string> base() const;
    std::vector<std::string> throughMaster(bool master = false) const;
    RemoteRun finish(const std::vector<std::string>& argv, std::string_view script,
                     std::string_view input, std::chrono::milliseconds limit);

    std::string host_;
    std::string ssh_;
    std::filesystem::path folder_;  // private: it holds the master's socket
    std::vector<std::string> hostKeyChecking_;
    bool open_ = false;
};

}  // namespace bellwick
