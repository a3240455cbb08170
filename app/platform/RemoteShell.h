#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bellwick {

// What one script run on another machine came to.
struct RemoteRun {
    enum class Outcome {
        ran,          // the script ran to its end; `status` is its exit status
        unreachable,  // no connection, or it broke: `err` holds ssh's own words
        timedOut,     // given up on; whatever it did so far stands
    };
    Outcome outcome = Outcome::unreachable;
    int status = -1;
    std::string out;
    std::string err;

    bool succeeded() const { return outcome == Outcome::ran && status == 0; }
};

// A POSIX shell on another machine, as the user's own ssh reaches it.
class RemoteShell {
  public:
    virtual ~RemoteShell() = default;
    // Runs a POSIX sh script there; `input` follows the script on its standard input. The
    // script never reaches the remote user's login shell as text, so whatever that shell is,
    // the script is read by sh alone.
    virtual RemoteRun run(std::string_view script, std::string_view input = {}) = 0;
};

// The user's own connection to one host: one login that carries many scripts, and what else
// setting up a host needs of ssh.
class RemoteConnection : public RemoteShell {
  public:
    // Logs in; ssh's own words when it could not.
    virtual std::optional<std::string> open() = 0;
    // Runs a script through a connection of its own, made as the user's own `ssh HOST` would
    // be, the forwarding of their configuration included.
    virtual RemoteRun runFresh(std::string_view script) = 0;
    // Has the open connection forward a socket on the host to a local one, or stop. False,
    // with ssh's words in `error`, when the host refused.
    virtual bool forward(const std::string& remotePath, const std::string& localPath,
                         std::string& error) = 0;
    virtual bool cancelForward(const std::string& remotePath, const std::string& localPath) = 0;
    // Logs out.
    virtual void close() = 0;
};

}  // namespace bellwick
