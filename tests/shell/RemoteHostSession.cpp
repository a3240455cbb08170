/*
 * Plays a second machine on this one: a session bus of its own, a monitor that logs agent signals
 * on it, and an SSH server whose sessions are pointed at that bus. The constructor starts them in
 * that order and returns early on a failure it detects, so problem() has to be empty before type()
 * or onHost() is used. type() runs the app here, while onHost() runs a command through SSH; both
 * wait and return the status with the logged output.
 */
#include "RemoteHostSession.h"

#include <chrono>
#include <thread>

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

}  // namespace

RemoteHostSession::RemoteHostSession(AppSession& session, bool unlinksStaleSockets)
    : session_(session) {
    const std::string busAddress = "unix:path=" + (hostBus_ / "bus").string();
    const std::map<std::string, std::string> plain{{"PATH", "/usr/bin:/bin"}};
    // With --nofork the daemon stays the child process started here, so the destructor's SIGTERM
    // reaches the bus itself.
    busDaemon_.emplace(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                                "--nopidfile", "--address=" + busAddress},
                       plain, hostBus_ / "daemon.log");
    // The socket appears only some time after the daemon starts; 200 polls of 10 ms allow it about
    // two seconds before the monitor needs it.
    for (int i = 0; i < 200 && !fs::exists(hostBus_ / "bus"); ++i)
        std::this_thread::sleep_for(10ms);
    if (!fs::exists(hostBus_ / "bus")) {
        problem_ = "the other machine's session bus did not start";
        return;
    }
    busMonitor_.emplace(std::vector<std::string>{"/usr/bin/dbus-monitor", "--address", busAddress,
                                                 "type='signal',path='/com/bellwick/agent'"},
                        plain, hostBus_ / "signals.log");
    server_ = std::make_unique<SshServer>(
        SshServer::Options{.hostName = alias,
                           .unlinksStaleSockets = unlinksStaleSockets,
                           .sessionEnvironment = {{"DBUS_SESSION_BUS_ADDRESS", busAddress}}});
    if (!server_->problem().empty()) {
        problem_ = server_->problem();
        return;
    }
    ssh_ = server_->client(session_.home(), alias);
}

RemoteHostSession::~RemoteHostSession() {
    // Either may be empty after an early return from the constructor; the monitor is signalled
    // before the bus it listens to.
    if (busMonitor_) busMonitor_->signal(SIGTERM);
    if (busDaemon_) busDaemon_->signal(SIGTERM);
}

std::string RemoteHostSession::problem() const { return problem_; }

std::map<std::string, std::string> RemoteHostSession::environment() const {
    auto env = session_.desktop.environment(session_.home());
    env.erase("DISPLAY");
    env.erase("QT_QPA_PLATFORM");
    env["BELLWICK_SSH"] = ssh_.string();
    return env;
}

Typed RemoteHostSession::type(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{BELLWICK_APP_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // onHost() shares this counter, so a command followed by a host call gives command-1 and
    // on-host-2.
    const fs::path log = session_.desktop.dir() / ("command-" + std::to_string(++typed_));
    ChildProcess command(argv, environment(), log);
    const auto status = command.waitForExit(60s);
    return {status, readFile(log)};
}

Typed RemoteHostSession::onHost(const std::string& command) {
    const fs::path log = session_.desktop.dir() / ("on-host-" + std::to_string(++typed_));
    // BatchMode makes ssh fail instead of waiting for a password nobody will type.
    ChildProcess ssh({ssh_.string(), "-o", "BatchMode=yes", alias, command}, environment(), log);
    const auto status = ssh.waitForExit(60s);
    return {status, readFile(log)};
}

std::string RemoteHostSession::hostBusSignals() const { return readFile(hostBus_ / "signals.log"); }

}  // namespace bellwick::test
