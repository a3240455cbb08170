#pragma once

// The real coding agents at the versions scripts/agents.sh pins, as the suite drives them: each
// is asked to make a file with a shell command, which it must ask the user about, and then
// finishes its turn. They run offline, in a network and process namespace of their own (only
// loopback, next to the loopback stand-in of the model API, or in the agent's own fake-response
// mode; nothing they start outlives the run), after Bellwick's own installer wrote their files.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileLocations.h"
#include "platform/Files.h"

namespace bellwick::test {

struct RealAgent {
    // As the hook command, the bus signals and the settings keys spell it.
    std::string name;
    // Inside the agents' cache.
    std::filesystem::path binary;
    // What else it needs from the cache.
    std::vector<std::filesystem::path> needs;
    // Writes the agent's own configuration and registers the hooks with Bellwick's installer;
    // empty on success, what failed otherwise.
    std::function<std::string(const FileLocations&, Files&)> install;
    // "{home}" stands for the temp HOME, in both.
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    // A terminal interface waits for the user: the keys approve once its log holds `asked`; the
    // turn has ended once it holds `finished`. Without one the agent runs headless.
    struct Terminal {
        std::string asked;
        std::string finished;
        std::string keys;
    };
    std::optional<Terminal> terminal;
    // The agent's own log: a file under HOME, where one "*" folder may stand for any and a last
    // "*" for every file in it; its output when empty.
    std::string log;
    // What that log holds once its hooks ran and exited 0; "{tool}" stands for the hook tool as
    // the installers' commands spell it.
    std::vector<std::string> hooksRan;
    // Where the log gives each hook run's exit status: the text just before it. Empty where
    // hooksRan's lines tell success.
    std::string hookExit = {};
};

inline void PrintTo(const RealAgent& agent, std::ostream* out) { *out << agent.name; }

const std::vector<RealAgent>& realAgents();

// Claude Code's own state in a HOME, past its first-run screens, for a run in HOME/project.
void writeClaudeCodeState(const std::filesystem::path& home);
// The agent's environment and arguments, "{home}" filled in, for a run of a test's own making.
std::map<std::string, std::string> realAgentEnvironment(const RealAgent& agent,
                                                        const std::filesystem::path& home);
std::vector<std::string> realAgentArguments(const RealAgent& agent,
                                            const std::filesystem::path& home);
std::filesystem::path realAgentsCache();
// The pinned Node the agents run on, from the same cache.
std::filesystem::path realAgentsNodeBin();

// On CI (CI=true) a real-agent test that cannot run fails, so a run that never drove them
// cannot pass for one that did; BELLWICK_ALLOW_AGENT_SKIP=1 lets it skip there too.
bool realAgentsMustRun();

// Ends a real-agent test that cannot run here with the reason: a skip, or a failure where
// realAgentsMustRun().
#define BELLWICK_REAL_AGENT_CANNOT_RUN(why)                                               \
    do {                                                                                  \
        if (::bellwick::test::realAgentsMustRun())                                        \
            FAIL() << (why)                                                               \
                   << " (CI=true: the real agents must run; BELLWICK_ALLOW_AGENT_SKIP=1 " \
                      "lets them skip)";                                                  \
        GTEST_SKIP() << (why);                                                            \
    } while (false)

// One run of an agent in a temp HOME whose hook tool signals on the given bus.
class RealAgentRun {
  public:
    RealAgentRun(const RealAgent& agent, const FileLocations& locations, Files& files,
                 std::string busAddress);
    ~RealAgentRun();
    RealAgentRun(const RealAgentRun&) = delete;
    RealAgentRun& operator=(const RealAgentRun&) = delete;

    // Why the agent cannot run on this machine; empty when it can.
    std::string unavailable() const;
    // Empty on success.
    std::string install();
    // Starts the agent on its prompt; it goes on in the background.
    void start();
    // More of the agent's environment, for a run started after it is set.
    std::map<std::string, std::string> extraEnvironment;
    // Until the agent's turn has ended: its log shows it, or, headless, it has exited.
    bool waitForTurnEnd(std::chrono::seconds limit = std::chrono::seconds(150));
    // Ends a terminal agent (a headless one ends by itself); its exit status.
    int finish();

    std::string output() const;
    std::string ownLog() const;
    // The lines of hooksRan that the agent's own log lacks.
    std::vector<std::string> missingFromLog() const;
    // Each hook run's exit status as the log gives it, in order; none without hookExit.
    std::vector<std::string> hookExitStatuses() const;

  private:
    std::filesystem::path home() const { return locations_.home(); }
    std::string expand(const std::string& text) const;
    std::string commandLine() const;

    const RealAgent& agent_;
    const FileLocations& locations_;
    Files& files_;
    std::string busAddress_;
    std::thread runner_;
    std::atomic<bool> ended_{false};
    int status_ = -1;
};

}  // namespace bellwick::test
