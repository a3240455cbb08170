/*
 * Proves the whole route of an agent's sound: it runs the hook tool on the host over a fresh ssh
 * connection and waits for the event to come back here. A second connection stays open beside it,
 * because the socket has to be looked at before the tested connection binds its own. The script's
 * output and ssh's error text then decide which explanation the user gets when nothing arrives.
 * Failures are reported through steps_, and run() reads them back from there to tell an
 * unreachable host from a silent one.
 */
#include "agents/remote/RemoteTest.h"

#include "agents/AgentTable.h"
#include "agents/HookGroups.h"
#include "agents/remote/RemoteHostRecords.h"
#include "agents/remote/ShellWords.h"
#include "agents/remote/SshConfigFiles.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

// Looked for anywhere in ssh's error text: ssh prints it as a warning and can still run the
// command, so the outcome alone does not show it.
constexpr std::string_view forwardFailed = "remote port forwarding failed";

std::int64_t millisecondsOf(std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

}  // namespace

bool RemoteTest::run(const RemoteHostName& host,
                     const std::function<std::optional<bool>(std::string_view agent)>& agentOn) {
    const std::string& name = host.destination;
    auto records = loadRecords(ports_, steps_);
    if (!records) return false;
    const RemoteHostRecord* record = records->find(name);
    if (!record) {
        steps_.failed(name + " is not set up: `bellwick remote add " + name + "` sets it up");
        return false;
    }
    SshConfigFiles ssh(ports_);
    if (!ssh.included())
        steps_.note(shownBelow(ssh.config(), ports_.locations.home()) + " does not include " +
                    shownBelow(ssh.ours(), ports_.locations.home()) + ": `bellwick remote add " +
                    name + "` puts the line back");

    // An agent of the host's whose sound plays here, if there is one.
    const AgentRow* agent = nullptr;
    // The first known agent is kept as a fallback while the search goes on for one that is
    // switched on. With the first off and the second on, the second is used; an unknown switch
    // counts as off here. Words the table does not know are passed over.
    for (const auto& word : record->agents)
        if (const AgentRow* row = findAgent(agentTable(), word)) {
            if (!agent) agent = row;
            if (agentOn(word).value_or(false)) {
                agent = row;
                break;
            }
        }
    if (!agent) agent = &agentTable().front();
    const fs::path tool = record->home / ".bellwick" / "bin" / std::string(hookgroups::marker);
    // The socket as it is before a connection: one that connection makes is its own, and goes
    // with it; sshd would leave it behind, in the way of the user's next connection.
    auto master = ports_.connect(name);
    if (auto why = master->open()) {
        steps_.failed("cannot reach " + name + " with your ssh: " + *why);
        return false;
    }
    const std::string socket = shellWord(record->socket.string());
    // The inode number tells one socket from another at the same path. Without a socket the answer
    // is the word none.
    const auto socketNow = [&] {
        const auto run = master->run("stat -c %i -- " + socket + " 2>/dev/null || echo none\n");
        return run.out;
    };
    const auto attempt = [&](bool& forwardingFailed, bool& socketThere) -> bool {
        const std::string before = withoutLineEnds(socketNow());
        // The socket check must print first, since socketThere looks only at how the output
        // starts. The inode is read before the tool runs, and the socket is removed afterwards
        // only if it is not the one from before: with none before and 4211 now it goes, with 4211
        // both times this line leaves it.
        const std::string script = "s=" + socket +
                                   "\n"
                                   "if [ -S \"$s\" ]; then echo socket; else echo none; fi\n"
                                   "i=$(stat -c %i -- \"$s\" 2>/dev/null || echo none)\n" +
                                   shellWord(tool.string()) + " " + std::string(agent->name) +
                                   " done </dev/null\n"
                                   "if [ \"$i\" != " +
                                   shellWord(before) +
                                   " ] && [ \"$i\" != none ]; then rm -f -- \"$s\"; fi\n";
        // Taken before connecting, so that an event from this run cannot be older than it.
        const auto since = millisecondsOf(ports_.now());
        auto connection = ports_.connect(name);
        const auto run = connection->runFresh(script);
        if (run.outcome != RemoteRun::Outcome::ran) {
            steps_.failed("cannot reach " + name + " with your ssh: " + withoutLineEnds(run.err));
            return false;
        }
        forwardingFailed = run.err.find(forwardFailed) != std::string::npos;
        socketThere = run.out.starts_with("socket");
        const auto heard = wait_(record->nodename, since, forwardingFailed ? shortWait : eventWait);
        return heard && heard->agent == agent->name;
    };

    bool forwardingFailed = false;
    bool socketThere = false;
    bool arrived = attempt(forwardingFailed, socketThere);
    // attempt() returns false both when the host was not reached and when nothing was heard; only
    // the first has reported a failure by now.
    if (steps_.anyFailed()) return false;
    const std::string event = std::string(agent->displayName) + " finish on " + name;
    if (!arrived && forwardingFailed) {
        // What held the forwarding's place was left by an earlier connection: the hook tool
        // that just ran cleared it, so a new connection can forward again.
        bool again = false;
        arrived = attempt(again, socketThere);
        if (steps_.anyFailed()) return false;
        if (arrived) {
            steps_.done("the sound arrived: Bellwick heard " + event);
            steps_.note("a socket left over from an earlier connection was in the way on " + name +
                        "; it is gone now, so reconnect any ssh session to " + name +
                        " that is open, to have it forward too");
            return true;
        }
        steps_.failed(name + "'s forwarded socket " + shownBelow(record->socket, record->home) +
                      " belongs to another ssh connection that does not reach this desktop's "
                      "Bellwick: end that connection and try again");
        return false;
    }
    if (arrived) {
        steps_.done("the sound arrived: Bellwick heard " + event);
        // An unknown switch does not equal false, so it brings no note.
        if (agentOn(agent->name) == false)
            steps_.note(std::string(agent->displayName) +
                        " is switched off here, so Bellwick played nothing for it");
        return true;
    }
    if (!socketThere)
        steps_.failed("the connection to " + name + " forwarded nothing: ssh did not take " +
                      shownBelow(ssh.ours(), ports_.locations.home()) +
                      " for it (its Include line, a ClearAllForwardings of your own?)");
    else
        steps_.failed("the hook tool ran on " + name +
                      " and its socket was there, but Bellwick heard nothing within its wait");
    return false;
}

}  // namespace bellwick
