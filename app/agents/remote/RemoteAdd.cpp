#include "agents/remote/RemoteAdd.h"

#include <algorithm>

#include "agents/AgentInstallers.h"
#include "agents/HookGroups.h"
#include "agents/remote/RemoteFiles.h"
#include "agents/remote/RemoteHostRecords.h"
#include "agents/remote/RemoteMachine.h"
#include "agents/remote/ShellWords.h"
#include "agents/remote/SshConfigFiles.h"
#include "agents/remote/SshForwarding.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

std::int64_t secondsOf(std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// Whether the host's sshd replaces a forwarded socket that an ended connection left behind:
// a forward made, cancelled (which leaves the socket) and made again on the same connection.
void checkForwarding(RemoteConnection& connection, RemoteFiles& files, const fs::path& home,
                     const std::string& local, const std::string& name, std::int64_t stamp,
                     RemoteSteps& steps) {
    const std::string probe =
        (home / ".bellwick" / ("probe-" + std::to_string(stamp) + ".sock")).string();
    std::string error;
    if (!connection.forward(probe, local, error)) {
        steps.failed(name + "'s sshd does not forward sockets (" + error +
                     "); its admin can allow it: AllowStreamLocalForwarding yes");
        return;
    }
    (void)connection.cancelForward(probe, local);
    const bool replaces = connection.forward(probe, local, error);
    if (replaces) (void)connection.cancelForward(probe, local);
    (void)files.remove(probe);
    if (!replaces)
        steps.note(name +
                   "'s sshd keeps the socket of a connection that ended (StreamLocalBindUnlink "
                   "is off there): after a dropped connection the hook tool clears it on its "
                   "next run, and the connection after that forwards again. With "
                   "StreamLocalBindUnlink yes in its /etc/ssh/sshd_config every connection "
                   "forwards.");
}

}  // namespace

bool RemoteAdd::run(const RemoteHostName& host, std::span<const AgentRow* const> agents) {
    const std::string& name = host.destination;
    std::string error;
    const auto recordsPath = RemoteHostRecords::file(ports_.locations);
    auto records = loadRecords(ports_, steps_, "; nothing was changed");
    if (!records) return false;
    if (!ports_.agentSocket) {
        steps_.failed(
            "this desktop has no runtime folder for its agent socket (XDG_RUNTIME_DIR "
            "is not set); nothing was changed");
        return false;
    }
    const std::string local = ports_.agentSocket->string();
    if (auto problem = SshForwarding::socketPathProblem(local)) {
        steps_.failed("this desktop's agent socket " + *problem + "; nothing was changed");
        return false;
    }
    SshConfigFiles ssh(ports_);
    if (!ssh.configReadable(error)) {
        steps_.failed(error + "; nothing was changed");
        return false;
    }
    const auto toolPath = ports_.locations.auxiliaryExecutable(hookgroups::marker);
    const auto tool = toolPath ? ports_.files.read(*toolPath) : FileRead{};
    if (tool.status != FileRead::Status::ok) {
        steps_.failed(
            "the hook tool (libexec/bellwick/bellwick-hook) is missing from this "
            "installation; nothing was changed");
        return false;
    }

    auto connection = ports_.connect(name);
    if (auto why = connection->open()) {
        steps_.failed("cannot reach " + name + " with your ssh: " + *why);
        return false;
    }
    steps_.done("connected to " + name + " with your ssh");
    const auto machine = RemoteMachine::probe(*connection, agentTable(), error);
    if (!machine) {
        steps_.failed("cannot look at " + name + ": " + error);
        return false;
    }
    if (auto why = machine->unsuitable(ports_.toolArchitecture)) {
        steps_.failed(name + " cannot run Bellwick's hook tool: " + *why + "; nothing was changed");
        return false;
    }
    const fs::path socket = machine->home / std::string(forwardedSocket);
    if (auto problem = SshForwarding::socketPathProblem(socket.string())) {
        steps_.failed(name + "'s forwarded socket " + *problem + "; nothing was changed");
        return false;
    }
    steps_.done(name + " runs Linux on " + machine->machine + ", as " + machine->nodename);

    RemoteFiles files(*connection);
    RemoteLocations locations(*machine);
    const auto shown = [&](const fs::path& path) { return shownBelow(path, machine->home); };
    RemoteHostRecord* existing = records->find(name);
    RemoteHostRecord record = existing ? *existing : RemoteHostRecord{};
    record.destination = name;
    record.host = host.host;
    record.nodename = machine->nodename;
    record.home = machine->home;
    record.socket = socket;
    const fs::path installed = locations.installedTool();
    if (!existing) {
        record.added = secondsOf(ports_.now());
        record.toolExisted = files.status(installed).kind != FileKind::missing;
        for (const auto& folder : {installed.parent_path().parent_path(), installed.parent_path()})
            if (files.status(folder).kind == FileKind::missing)
                record.createdFolders.push_back(folder);
    }
    const auto upsert = [&] {
        if (RemoteHostRecord* found = records->find(name))
            *found = record;
        else
            records->hosts.push_back(record);
    };

    if (auto failed = files.createDirectories(installed.parent_path())) {
        steps_.failed(name + ": " + shown(installed.parent_path()) + ": " + failed.message());
        return false;
    }
    // The forwarded socket lives there: only its user reaches into it.
    (void)connection->run("chmod 700 " + shellWord(installed.parent_path().parent_path().string()) +
                          "\n");
    if (auto failed = files.writeAtomically(installed, tool.bytes, {.newMode = 0755})) {
        steps_.failed(name + ": " + shown(installed) + ": " + failed.message());
        upsert();
        (void)records->save(ports_.files, recordsPath);
        return false;
    }
    steps_.done("copied the hook tool to " + shown(installed) + " on " + name);

    AgentPorts agentPorts{locations, files, nullptr,
                          [&](std::string_view variable) { return locations.variable(variable); }};
    for (const AgentRow* row : agents) {
        const std::string agentName(row->displayName);
        const auto installer = makeInstaller(*row, agentPorts);
        const fs::path path = installer->filePath();
        const FileBefore before(files, path, installer->backupPath(), machine->home);
        if (!before.readable()) {
            steps_.failed(joined({agentName, " on ", name, ": ", shown(path),
                                  " cannot be read; it is left as it is"}));
            continue;
        }
        if (HookResult failed = installer->install()) {
            steps_.failed(joined({agentName, " on ", name, ": ", failed->description(), " (",
                                  shown(path), " is left as it is)"}));
            continue;
        }
        if (std::find(record.agents.begin(), record.agents.end(), row->name) == record.agents.end())
            record.agents.emplace_back(row->name);
        auto change = before.changeTo(files);
        if (!change) {
            steps_.done(agentName + ": hooks in " + shown(path) + " already");
            continue;
        }
        const bool backedUp = change->before.has_value();
        std::erase_if(record.files, [&](const auto& file) { return file.change.path == path; });
        record.files.push_back({std::string(row->name), std::move(*change)});
        steps_.done(agentName + ": hooks in " + shown(path) +
                    (backedUp ? " (backed up first)" : ""));
    }
    if (agents.empty())
        steps_.note("no agent is switched on here, so none was registered on " + name +
                    ": name them with --agents claude,codex,...");

    checkForwarding(*connection, files, machine->home, local, name, secondsOf(ports_.now()),
                    steps_);
    connection->close();

    upsert();
    // The Include first: it notes the folder it makes, should ~/.ssh not be there yet.
    ssh.include(*records, steps_);
    if (!ssh.writeForwarding(*records, error))
        steps_.failed(error);
    else
        steps_.done(shownBelow(ssh.ours(), ports_.locations.home()) + " forwards " + name + "'s " +
                    shown(socket) + " to this desktop's agent socket");
    if (auto failed = records->save(ports_.files, recordsPath))
        steps_.failed(recordsPath.string() + ": " + failed.message());
    return !steps_.anyFailed();
}

}  // namespace bellwick
