#pragma once

// A desktop with its Bellwick (AppSession) and another machine reached over a real sshd
// (SshServer), set up as a user's own ssh would be for it, with a session bus of its own on
// which no Bellwick listens. Commands run as the user types them.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AppSession.h"
#include "support/SshServer.h"
#include "support/TempDir.h"

namespace bellwick::test {

struct Typed {
    std::optional<int> status;
    std::string out;  // standard output and error together
};

class RemoteHostSession {
  public:
    static constexpr const char* alias = "remotebox";

    explicit RemoteHostSession(AppSession& session, bool unlinksStaleSockets = false);
    ~RemoteHostSession();

    // Why it cannot run here; empty when it can.
    std::string problem() const;

    // `bellwick ARGUMENTS` on the desktop, without a display, its ssh the user's (BELLWICK_SSH
    // only points it at the test's configuration and network).
    Typed type(const std::vector<std::string>& arguments);
    // A shell command on the other machine, through a connection of the user's kind (with the
    // forwarding once `remote add` put it in place).
    Typed onHost(const std::string& command);

    SshServer& server() { return *server_; }
    const std::filesystem::path& ssh() const { return ssh_; }
    std::map<std::string, std::string> environment() const;
    // What was signalled on the other machine's own session bus.
    std::string hostBusSignals() const;

  private:
    AppSession& session_;
    TempDir hostBus_;
    std::optional<ChildProcess> busDaemon_;
    std::optional<ChildProcess> busMonitor_;
    std::unique_ptr<SshServer> server_;
    std::filesystem::path ssh_;
    std::string problem_;
    int typed_ = 0;
};

}  // namespace bellwick::test
