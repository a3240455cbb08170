/*
 * Runs the four "remote" commands: each checks its arguments first, and only then touches a host
 * or the disk. Add, test and remove take one host through hostArgument(), build a Session, and
 * hand its ports and steps to RemoteAdd, RemoteTest or RemoteRemove, whose result becomes the exit
 * status. List needs no Session; it reads the known hosts and the events heard from them, and
 * prints a table.
 */
#include "shell/cli/RemoteCommands.h"

#include <pwd.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "agents/remote/RemoteAdd.h"
#include "agents/remote/RemoteHostStates.h"
#include "agents/remote/RemoteRemove.h"
#include "agents/remote/RemoteTest.h"
#include "agents/remote/ShellWords.h"
#include "agents/remote/SshConfigFiles.h"
#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/remote/OpenSshConnection.h"
#include "shell/cli/AgentSwitchesHere.h"
#include "shell/cli/CommandOutput.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The processor the hook tool beside this program was built for: the same as this one's.
constexpr std::string_view toolArchitecture =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "i686";
#elif defined(__riscv) && __riscv_xlen == 64
    "riscv64";
#else
    "unknown";
#endif

// The home comes from the password database, not from HOME, because that is where OpenSSH looks
// for the user's files too. Empty when the user has no entry there.
fs::path sshHome() {
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_dir ? fs::path(user->pw_dir) : fs::path();
}

// One setup's wiring: this desktop's disk, the user's ssh, the steps said as they go (what
// failed on standard error, so the reason is there).
struct Session {
    // The ports are built from `files`, so `files` must stay declared before `ports`: members are
    // initialized in the order of their declaration.
    explicit Session(CommandContext& context)
        : context(context),
          ports{context.locations,
                files,
                sshHome(),
                context.agentSocket,
                [] { return std::chrono::system_clock::now(); },
                [](const std::string& destination) -> std::unique_ptr<RemoteConnection> {
                    return std::make_unique<OpenSshConnection>(destination);
                },
                std::string(toolArchitecture)},
          steps([&context](RemoteSteps::Mark mark, const std::string& text) {
              if (mark == RemoteSteps::Mark::failed) {
                  // Output and errors often share one terminal; flushing the first before writing
                  // to the second keeps the steps in the order they happened.
                  context.out.flush();
                  context.err << "\u2717 " << text << "\n";
                  context.err.flush();
                  return;
              }
              context.out << (mark == RemoteSteps::Mark::done ? "\u2713 " : "! ") << text << "\n";
              context.out.flush();
          }) {}

    // The parameter hides the constant of the same name, hence the qualified
    // CommandStatus::succeeded.
    int status(bool succeeded) const { return succeeded ? CommandStatus::succeeded : failed; }

    CommandContext& context;
    PosixFiles files;
    RemoteSetupPorts ports;
    RemoteSteps steps;
};

// The host named by the one argument left once the options are taken out.
std::optional<RemoteHostName> hostArgument(CommandContext& context,
                                           const std::vector<std::string>& words, int& status) {
    // With none returned, `status` holds the exit status and the usage error is already reported,
    // so the caller just returns it.
    if (words.size() != 1) {
        status = usageError(context, words.empty() ? "no host given" : "one host at a time");
        return std::nullopt;
    }
    std::string problem;
    auto host = RemoteHostName::parse(words.front(), &problem);
    if (!host) status = usageError(context, problem);
    return host;
}

// Joined with commas and no spaces, the form --agents itself takes.
std::string everyAgent() {
    std::string words;
    for (const auto& row : agentTable())
        words += (words.empty() ? "" : ",") + std::string(row.name);
    return words;
}

bool bellwickRuns(CommandContext& context) { return context.app.isRunning(); }

}  // namespace

int runRemoteAddCommand(CommandContext& context, std::span<const std::string> arguments) {
    std::vector<std::string> words;
    std::optional<std::string> chosen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The value is the next argument, so the index moves past it. A last --agents with nothing
        // after it does not match here and ends as an unknown option.
        if (argument == "--agents" && i + 1 < arguments.size()) {
            chosen = arguments[++i];
        } else if (argument.starts_with("--agents=")) {
            // Nine is the length of "--agents=": "--agents=a,b" leaves "a,b".
            chosen = argument.substr(9);
        } else if (argument.starts_with("-")) {
            return usageError(context, "unknown option '" + argument + "'");
        } else {
            words.push_back(argument);
        }
    }
    int status = badUsage;
    const auto host = hostArgument(context, words, status);
    if (!host) return status;
    std::vector<const AgentRow*> agents;
    // Every name is looked up before the Session exists, so one unknown name stops the command
    // with nothing changed on either end.
    if (chosen) {
        for (const std::string_view word : fieldsOf(*chosen, ',')) {
            const AgentRow* row = findAgent(agentTable(), word);
            if (!row)
                return usageError(context, "no agent named '" + std::string(word) + "' (one of " +
                                               everyAgent() + ")");
            // A name given twice counts once: "a,a" gives one row, and the order is that of the
            // first mentions.
            if (std::find(agents.begin(), agents.end(), row) == agents.end()) agents.push_back(row);
        }
    } else {
        // Without --agents, the host gets the agents that are switched on at this desktop.
        const auto isOn = agentSwitchesHere(context);
        for (const auto& row : agentTable())
            if (isOn(row)) agents.push_back(&row);
    }
    Session session(context);
    context.out << "Setting up " << host->destination << " for Bellwick:\n";
    const bool done = RemoteAdd(session.ports, session.steps).run(*host, agents);
    if (done) {
        context.out << "Agents on " << host->destination
                    << " speak through this desktop from its next ssh connection on; `bellwick "
                       "remote test "
                    << host->destination << "` tries it.\n";
        // Only a note: the exit status stays that of the setup.
        if (!bellwickRuns(context))
            context.out << "Bellwick is not running here: start it, or nothing answers them.\n";
    }
    return session.status(done);
}

int runRemoteTestCommand(CommandContext& context, std::span<const std::string> arguments) {
    int status = badUsage;
    const auto host = hostArgument(context, {arguments.begin(), arguments.end()}, status);
    if (!host) return status;
    // Asked before RemoteTest runs, so the host is not contacted for a test that could not be
    // heard.
    if (!bellwickRuns(context))
        return failure(context, "Bellwick is not running here: start it, then test again");
    Session session(context);
    const fs::path heardFile = RemoteHeard::file(context.locations);
    // Polls the file of heard events for one from that machine, no older than `since`. The file is
    // read before the time is checked, so even a limit of zero looks once. With a limit of 120 ms
    // it reads at about 0, 50 and 100 ms, and gives up at about 150.
    const auto wait = [&](const std::string& nodename, std::int64_t since,
                          std::chrono::milliseconds limit) -> std::optional<HeardEvent> {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            for (const auto& event : RemoteHeard::read(session.files, heardFile))
                if (event.host == nodename && event.at >= since) return event;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    };
    const auto isOn = agentSwitchesHere(context);
    const bool done =
        RemoteTest(session.ports, session.steps, wait).run(*host, [&](std::string_view word) {
            // An unknown word gives none, which is not the same answer as false for an agent that
            // is switched off.
            const AgentRow* row = findAgent(agentTable(), word);
            return row ? std::optional<bool>(isOn(*row)) : std::nullopt;
        });
    return session.status(done);
}

int runRemoteRemoveCommand(CommandContext& context, std::span<const std::string> arguments) {
    std::vector<std::string> words;
    bool localOnly = false;
    for (const auto& argument : arguments) {
        // The flag may stand before or after the host, since only the other words are collected.
        if (argument == "--local-only")
            localOnly = true;
        else if (argument.starts_with("-"))
            return usageError(context, "unknown option '" + argument + "'");
        else
            words.push_back(argument);
    }
    int status = badUsage;
    const auto host = hostArgument(context, words, status);
    if (!host) return status;
    Session session(context);
    return session.status(RemoteRemove(session.ports, session.steps).run(*host, localOnly));
}

int runRemoteListCommand(CommandContext& context, std::span<const std::string> arguments) {
    if (!arguments.empty())
        return usageError(context, "unexpected argument '" + arguments.front() + "'");
    PosixFiles files;
    std::string error;
    // Milliseconds since the epoch, taken once so that all rows are measured against the same
    // moment.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const auto hosts = currentRemoteHosts(
        files, context.locations, RemoteHeard::read(files, RemoteHeard::file(context.locations)),
        now, &error);
    // Tested before the empty list, or a failed read would be reported as no host being set up.
    if (!error.empty()) return failure(context, error);
    if (hosts.empty()) {
        context.out << "No host is set up: `bellwick remote add HOST` sets one up.\n";
        return CommandStatus::succeeded;
    }
    // The headings are the first row, so the columns are laid out together with them; each row
    // below must keep the same four cells.
    std::vector<std::vector<std::string>> table{{"HOST", "AGENTS", "FORWARDING", "LAST EVENT"}};
    for (const auto& state : hosts)
        table.push_back({state.destination, state.agents, state.state, state.lastEvent});
    printColumns(context.out, table);
    return CommandStatus::succeeded;
}

}  // namespace bellwick
