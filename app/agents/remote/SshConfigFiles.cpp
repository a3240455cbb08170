/*
 * Keeps two ssh files on this desktop in step with the records: one is rebuilt whole from the host
 * list, the other only gains or loses an Include line. include() notes in the records what it did
 * to the user's config, and uninclude() acts only when such a note exists. Both change the records
 * in memory and do not save them.
 */
#include "agents/remote/SshConfigFiles.h"

#include <vector>

#include "agents/remote/SshForwarding.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

// The user's ssh files are theirs alone.
constexpr unsigned newFileMode = 0600;

}  // namespace

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const auto piece : pieces) text += piece;
    return text;
}

std::string shownBelow(const fs::path& path, const fs::path& home) {
    // For the home /home/u, /home/u/.ssh/config becomes ~/.ssh/config, while /etc/hosts gives a
    // relative path starting with ".." and is shown whole. Only the text of the paths is compared;
    // links are not followed.
    const auto relative = path.lexically_relative(home);
    if (!home.empty() && !relative.empty() && *relative.begin() != "..")
        return "~/" + relative.string();
    return path.string();
}

SshConfigFiles::SshConfigFiles(const RemoteSetupPorts& ports)
    : ports_(ports), folder_(ports.locations.home() / ".ssh") {}

fs::path SshConfigFiles::ours() const { return folder_ / std::string(SshForwarding::fileName); }

std::string SshConfigFiles::shown(const fs::path& path) const {
    return shownBelow(path, ports_.locations.home());
}

std::string SshConfigFiles::includeTarget() const {
    // The normal forms are compared too, so /home/./u and /home/u count as the same home. An empty
    // ssh home counts as different, which gives the whole path and leaves nothing to how ssh reads
    // "~".
    const bool same = !ports_.sshHome.empty() && (ports_.sshHome == ports_.locations.home() ||
                                                  fs::path(ports_.sshHome).lexically_normal() ==
                                                      ports_.locations.home().lexically_normal());
    return same ? "~/.ssh/" + std::string(SshForwarding::fileName) : ours().string();
}

bool SshConfigFiles::configReadable(std::string& error) const {
    const auto read = ports_.files.read(config());
    if (read.status != FileRead::Status::unreadable) return true;
    error = shown(config()) + " cannot be read (" + read.error.message() + ")";
    return false;
}

bool SshConfigFiles::included() const {
    const auto read = ports_.files.read(config());
    // A config that is missing or cannot be read counts as not including.
    return read.status == FileRead::Status::ok && SshForwarding::includes(read.bytes);
}

bool SshConfigFiles::writeForwarding(const RemoteHostRecords& records, std::string& error) {
    // Comes before the socket check, so the file can go with the last host even where this desktop
    // has no runtime folder.
    if (records.hosts.empty()) {
        if (auto failed = ports_.files.remove(ours())) {
            error = shown(ours()) + ": " + failed.message();
            return false;
        }
        return true;
    }
    if (!ports_.agentSocket) {
        error = "this desktop has no runtime folder for the agent socket (XDG_RUNTIME_DIR)";
        return false;
    }
    // The file is built anew from all the records, so a host that left them loses its block. Every
    // host forwards to the same local socket.
    std::vector<ForwardedHost> hosts;
    for (const auto& host : records.hosts)
        hosts.push_back({host.host, host.socket.string(), ports_.agentSocket->string()});
    if (auto failed = ports_.files.createDirectories(folder_)) {
        error = shown(folder_) + ": " + failed.message();
        return false;
    }
    if (auto failed = ports_.files.writeAtomically(ours(), SshForwarding::file(hosts),
                                                   {.newMode = newFileMode})) {
        error = shown(ours()) + ": " + failed.message();
        return false;
    }
    return true;
}

bool SshConfigFiles::include(RemoteHostRecords& records, RemoteSteps& steps) {
    const auto read = ports_.files.read(config());
    if (read.status == FileRead::Status::unreadable) {
        steps.failed(shown(config()) + " cannot be read (" + read.error.message() +
                     "); it is left as it is");
        return false;
    }
    // A missing config is treated as empty text, so the new file holds just the added lines.
    const std::string current = read.status == FileRead::Status::ok ? read.bytes : std::string();
    const auto changed = SshForwarding::withInclude(current, includeTarget());
    // Nothing is recorded here: a line the user wrote is not taken for Bellwick's, and a change
    // recorded by an earlier call stays as it was.
    if (!changed) {
        steps.done(shown(config()) + " includes " + shown(ours()) + " already");
        return true;
    }
    // Has to be built before the config is written, as changeTo() is asked further down for what
    // changed since.
    FileBefore before(ports_.files, config(), backup(), ports_.locations.home());
    std::string backedUp;
    if (read.status == FileRead::Status::ok) {
        // Its copy keeps its mode: ssh is as strict with it.
        (void)ports_.files.remove(backup());
        const auto status = ports_.files.status(config());
        // The backup comes before the write to the config, and if it fails the config is not
        // written. A mode of zero falls back to 0600.
        if (auto failed = ports_.files.writeAtomically(
                backup(), current, {.newMode = status.mode ? status.mode : newFileMode})) {
            steps.failed(shown(backup()) + ": " + failed.message() + "; " + shown(config()) +
                         " is left as it is");
            return false;
        }
        backedUp = " (backed up first to " + shown(backup()) + ")";
    }
    if (auto failed = ports_.files.createDirectories(folder_)) {
        steps.failed(shown(folder_) + ": " + failed.message());
        return false;
    }
    if (auto failed = ports_.files.writeAtomically(config(), *changed, {.newMode = newFileMode})) {
        steps.failed(shown(config()) + ": " + failed.message());
        return false;
    }
    if (auto change = before.changeTo(ports_.files)) records.sshConfig = std::move(change);
    steps.done(shown(config()) + " includes " + shown(ours()) + " now, at its top" + backedUp);
    return true;
}

bool SshConfigFiles::uninclude(RemoteHostRecords& records, RemoteSteps& steps) {
    // Where the file changed since, only the line goes (with a backup of what it was).
    const auto takeLineOut = [&]() -> std::string {
        // The file is read again because its present text is what gets edited. An empty string
        // returned means success, which includes a missing file and one without the line; any
        // other text is the error.
        const auto read = ports_.files.read(config());
        if (read.status == FileRead::Status::missing) return {};
        if (read.status == FileRead::Status::unreadable)
            return shown(config()) + " cannot be read (" + read.error.message() +
                   "); it is left as it is";
        const auto changed = SshForwarding::withoutInclude(read.bytes);
        if (!changed) return {};
        (void)ports_.files.remove(backup());
        const auto status = ports_.files.status(config());
        if (auto failed = ports_.files.writeAtomically(
                backup(), read.bytes, {.newMode = status.mode ? status.mode : newFileMode}))
            return shown(backup()) + ": " + failed.message() + "; " + shown(config()) +
                   " is left as it is";
        if (auto failed = ports_.files.writeAtomically(config(), *changed, {}))
            return shown(config()) + ": " + failed.message();
        return {};
    };
    // A line that was there before `remote add` stays.
    if (!records.sshConfig) return true;
    std::string error;
    const auto outcome = undoChange(ports_.files, *records.sshConfig, backup(), takeLineOut, error);
    if (outcome == UndoOutcome::failed) {
        steps.failed(error);
        return false;
    }
    // Cleared only once the undo went through: after a failure the record stays and a later call
    // can try again, after a success a later call returns at once.
    records.sshConfig.reset();
    switch (outcome) {
        case UndoOutcome::restored:
            steps.done(shown(config()) + " is back as it was before Bellwick included " +
                       shown(ours()));
            break;
        case UndoOutcome::removed:
            steps.done(shown(config()) + ", which held only Bellwick's Include line, is gone");
            break;
        default:
            steps.done(shown(config()) + " includes " + shown(ours()) + " no more");
            break;
    }
    return true;
}

}  // namespace bellwick
