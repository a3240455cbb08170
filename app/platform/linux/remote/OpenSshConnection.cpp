#include "platform/linux/remote/OpenSshConnection.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/linux/remote/ProcessRun.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLoginTime = 60s;
constexpr auto kScriptTime = 120s;
constexpr auto kControlTime = 15s;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path privateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // ssh's configuration cannot quote a double quote.
    const bool usable =
        runtime && *runtime && std::string_view(runtime).find('"') == std::string_view::npos;
    const fs::path base = usable && fs::is_directory(runtime, ec) ? fs::path(runtime) : "/tmp";
    std::string pattern = (base / "bellwick-ssh-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// A path as ssh's configuration reads it: quoted, its "%" not a token.
std::string configPath(const fs::path& path) {
    std::string text = "\"";
    for (const char c : path.string()) text += c == '%' ? std::string("%%") : std::string(1, c);
    return text + "\"";
}

// Whether ssh -G says the user's configuration checks host keys; ssh prints "false" for
// StrictHostKeyChecking no.
bool checksHostKeys(const std::string& settings) {
    std::istringstream lines(settings);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("stricthostkeychecking ")) continue;
        const std::string value = trimmed(line.substr(22));
        return value != "false" && value != "no" && value != "off";
    }
    return true;
}

}  // namespace

OpenSshConnection::OpenSshConnection(std::string host, std::string ssh)
    : host_(std::move(host)), ssh_(std::move(ssh)) {}

OpenSshConnection::~OpenSshConnection() { close(); }

// sh, bash, zsh, fish and csh all read it alike. dd reads the script byte by byte, so the rest
// of the input stays the script's own.
std::string OpenSshConnection::scriptCommand(std::size_t length) {
    return "sh -c 'eval \"$(dd bs=1 count=" + std::to_string(length) + " 2>/dev/null)\"'";
}

std::string OpenSshConnection::program() {
    const char* chosen = std::getenv("BELLWICK_SSH");
    return chosen && *chosen ? chosen : "ssh";
}

std::vector<std::string> OpenSshConnection::base() const {
    std::vector<std::string> argv{ssh_, "-o", "BatchMode=yes", "-o", "ConnectTimeout=15"};
    argv.insert(argv.end(), hostKeyChecking_.begin(), hostKeyChecking_.end());
    return argv;
}

std::vector<std::string> OpenSshConnection::throughMaster(bool master) const {
    auto argv = base();
    for (const std::string& option :
         {std::string("ClearAllForwardings=yes"), std::string("PermitLocalCommand=no"),
          std::string("RemoteCommand=none"),
          std::string(master ? "ControlMaster=yes" : "ControlMaster=no"),
          "ControlPath=" + configPath(folder_ / "master")})
        argv.insert(argv.end(), {"-o", option});
    return argv;
}

std::optional<std::string> OpenSshConnection::open() {
    if (open_) return std::nullopt;
    folder_ = privateFolder();
    if (folder_.empty()) return "cannot make a private folder for the connection";
    const auto settings = runProcess({ssh_, "-G", "--", host_}, {}, kControlTime);
    if (!settings.started) return "cannot run " + ssh_;
    if (settings.status != 0) return trimmed(settings.err);
    if (!checksHostKeys(settings.out)) hostKeyChecking_ = {"-o", "StrictHostKeyChecking=yes"};

    auto argv = throughMaster(true);
    // Should this process die, the master leaves a minute after its last script.
    argv.insert(argv.end(), {"-o", "ControlPersist=60", "-f", "-N", "--", host_});
    const fs::path log = folder_ / "master.log";
    const auto login = runProcessLogged(argv, log, kLoginTime);
    if (!login.started) return "cannot run " + ssh_;
    if (login.timedOut) return "no answer from " + host_ + " within a minute";
    if (login.status != 0) {
        auto words = trimmed(readAll(log));
        return words.empty() ? ssh_ + " failed with status " + std::to_string(login.status) : words;
    }
    open_ = true;
    return std::nullopt;
}

RemoteRun OpenSshConnection::finish(const std::vector<std::string>& argv, std::string_view script,
                                    std::string_view input, std::chrono::milliseconds limit) {
    std::string stdinBytes(script);
    stdinBytes.append(input);
    const auto result = runProcess(argv, stdinBytes, limit);
    RemoteRun run;
    run.out = result.out;
    run.err = result.err;
    run.status = result.status;
    if (!result.started) {
        run.err = "cannot run " + ssh_;
    } else if (result.timedOut) {
        run.outcome = RemoteRun::Outcome::timedOut;
    } else if (result.status != 255) {
        run.outcome = RemoteRun::Outcome::ran;
    }
    return run;
}

RemoteRun OpenSshConnection::run(std::string_view script, std::string_view input) {
    if (!open_) {
        RemoteRun closed;
        closed.err = "not connected to " + host_;
        return closed;
    }
    auto argv = throughMaster();
    argv.insert(argv.end(), {"-T", "--", host_, scriptCommand(script.size())});
    return finish(argv, script, input, kScriptTime);
}

RemoteRun OpenSshConnection::runFresh(std::string_view script) {
    auto argv = base();
    argv.insert(argv.end(), {"-o", "ControlPath=none", "-o", "RemoteCommand=none", "-T", "--",
                             host_, scriptCommand(script.size())});
    return finish(argv, script, {}, kScriptTime);
}

bool OpenSshConnection::forward(const std::string& remotePath, const std::string& localPath,
                                std::string& error) {
    // Not through throughMaster(): ClearAllForwardings would clear this -R too.
    auto argv = base();
    argv.insert(argv.end(), {"-o", "ControlPath=" + configPath(folder_ / "master"), "-O", "forward",
                             "-R", remotePath + ":" + localPath, "--", host_});
    const auto result = runProcess(argv, {}, kControlTime);
    if (result.started && !result.timedOut && result.status == 0) return true;
    error = trimmed(result.err);
    return false;
}

bool OpenSshConnection::cancelForward(const std::string& remotePath, const std::string& localPath) {
    auto argv = base();
    argv.insert(argv.end(), {"-o", "ControlPath=" + configPath(folder_ / "master"), "-O", "cancel",
                             "-R", remotePath + ":" + localPath, "--", host_});
    const auto result = runProcess(argv, {}, kControlTime);
    return result.started && !result.timedOut && result.status == 0;
}

void OpenSshConnection::close() {
    if (open_) {
        auto argv = throughMaster();
        argv.insert(argv.end(), {"-O", "exit", "--", host_});
        (void)runProcess(argv, {}, kControlTime);
        open_ = false;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

}  // namespace bellwick
