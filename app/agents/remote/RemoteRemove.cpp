/*
 * Takes back what was set up for one host: on the host itself over a connection, then in this
 * desktop's ssh forwarding, and last in the records. Nothing is changed before the host has
 * answered, so a failed connection leaves both sides as they were; with localOnly the host is not
 * contacted. undoOnHost goes on after a step that fails and reports it through the shared steps,
 * from which run takes its result.
 */
#include "agents/remote/RemoteRemove.h"

#include "agents/AgentInstallers.h"
#include "agents/remote/RemoteFiles.h"
#include "agents/remote/RemoteHostRecords.h"
#include "agents/remote/RemoteMachine.h"
#include "agents/remote/SshConfigFiles.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

// The host's side, as its record says.
void undoOnHost(RemoteConnection& connection, const RemoteHostRecord& record, RemoteSteps& steps) {
    RemoteFiles files(connection);
    const auto shown = [&](const fs::path& path) { return shownBelow(path, record.home); };
    RemoteMachine machine;
    machine.home = record.home;
    std::string probeError;
    // A failed probe does not stop the undo: the home folder from the record is enough to find the
    // hook tool.
    if (auto probed = RemoteMachine::probe(connection, agentTable(), probeError)) machine = *probed;
    // The probe replaced the whole struct, home included. The recorded home goes back in, because
    // the tool's path is built from it and the record's paths are shown relative to it.
    machine.home = record.home;
    RemoteLocations locations(machine);
    // The ports refer to locations and files, and locations refers to machine, so these must live
    // as long as the installers made below.
    AgentPorts agentPorts{locations, files, nullptr,
                          [&](std::string_view variable) { return locations.variable(variable); }};
    for (const auto& file : record.files) {
        const AgentRow* row = findAgent(agentTable(), file.agent);
        const std::string agentName = row ? std::string(row->displayName) : file.agent;
        std::unique_ptr<AgentInstaller> installer;
        if (row) installer = makeInstaller(*row, agentPorts);
        // += lengthens the last name where / would add a folder level: "settings.json" becomes
        // "settings.json.bellwick.bak".
        fs::path backup = file.change.path;
        backup += ".bellwick.bak";
        std::string error;
        // The installer's own uninstall is passed along as the second way, for a file that has
        // changed since add and so cannot simply be put back.
        const auto outcome = undoChange(
            files, file.change, backup,
            [&]() -> std::string {
                if (!installer) return {};
                HookResult failed = installer->uninstall();
                return failed ? failed->description() : std::string();
            },
            error);
        switch (outcome) {
            case UndoOutcome::restored:
                steps.done(agentName + ": " + shown(file.change.path) + " is back as it was");
                break;
            case UndoOutcome::removed:
                steps.done(agentName + ": " + shown(file.change.path) +
                           ", which add made, is gone");
                break;
            case UndoOutcome::fallback:
                steps.done(agentName + ": Bellwick's hooks are out of " + shown(file.change.path) +
                           " (it changed since, so only they went)");
                break;
            case UndoOutcome::untouched:
                steps.done(agentName + ": " + shown(file.change.path) + " is gone already");
                break;
            case UndoOutcome::failed:
                steps.failed(joined({agentName, " on ", record.destination, ": ", error}));
                break;
        }
    }
    // The tool goes after the agents' files, since their hooks may name it until they are undone.
    // One that was there before add stays.
    const fs::path tool = locations.installedTool();
    if (!record.toolExisted) {
        if (auto failed = files.remove(tool))
            steps.failed(record.destination + ": " + shown(tool) + ": " + failed.message());
        else
            steps.done("removed the hook tool " + shown(tool) + " from " + record.destination);
    }
    // Only a socket: whatever else is there is not Bellwick's.
    if (files.status(record.socket).kind == FileKind::other ||
        files.status(record.socket).kind == FileKind::missing)
        (void)files.remove(record.socket);
    // Backwards, so that an inner folder goes before the one around it: with ~/.bellwick recorded
    // before its bin, bin is removed first and no longer keeps the other from being empty.
    for (auto it = record.createdFolders.rbegin(); it != record.createdFolders.rend(); ++it)
        (void)files.remove(*it);  // one that holds something else stays
}

}  // namespace

bool RemoteRemove::run(const RemoteHostName& host, bool localOnly) {
    const std::string& name = host.destination;
    std::string error;
    const auto recordsPath = RemoteHostRecords::file(ports_.locations);
    auto records = loadRecords(ports_, steps_, "; nothing was changed");
    if (!records) return false;
    const RemoteHostRecord* found = records->find(name);
    if (!found) {
        steps_.failed(name + " was not set up with `bellwick remote add`; nothing was changed");
        return false;
    }
    // A copy, because found points into the list that erase changes below, while the host's name
    // is still needed for the last messages.
    const RemoteHostRecord record = *found;
    if (!localOnly) {
        auto connection = ports_.connect(name);
        if (auto why = connection->open()) {
            steps_.failed("cannot reach " + name + " with your ssh: " + *why +
                          "; nothing was changed (`bellwick remote remove --local-only " + name +
                          "` forgets a host that is gone)");
            return false;
        }
        steps_.done("connected to " + name + " with your ssh");
        undoOnHost(*connection, record, steps_);
        connection->close();
    }

    // Erased before writeForwarding, so that the forwarding is written from records that no longer
    // hold this host.
    records->erase(name);
    SshConfigFiles ssh(ports_);
    if (!ssh.writeForwarding(*records, error)) {
        steps_.failed(error);
    } else {
        // Two destinations can share one Host block: "me@buildbox" and "root@buildbox" both have
        // the host "buildbox". The removed entry is already out of the list, so a match here is
        // another one that still needs the block.
        const bool others = std::any_of(records->hosts.begin(), records->hosts.end(),
                                        [&](const auto& h) { return h.host == record.host; });
        steps_.done(others ? shownBelow(ssh.ours(), ports_.locations.home()) +
                                 " keeps the Host block of " + record.host +
                                 ", which another entry shares"
                           : shownBelow(ssh.ours(), ports_.locations.home()) +
                                 " forwards nothing to " + record.host + " any more");
    }
    // The include in ~/.ssh/config serves the hosts together, so it goes only with the last one.
    // It comes before save, so that the file and the test after it see the records as uninclude
    // leaves them.
    if (records->hosts.empty()) ssh.uninclude(*records, steps_);
    if (auto failed = records->save(ports_.files, recordsPath))
        steps_.failed(recordsPath.string() + ": " + failed.message());
    // load takes a missing file as no hosts, so empty records need none. While sshConfig is set
    // the file stays, as it holds what is needed to undo that change.
    if (records->hosts.empty() && !records->sshConfig) (void)ports_.files.remove(recordsPath);
    return !steps_.anyFailed();
}

}  // namespace bellwick
