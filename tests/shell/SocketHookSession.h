#pragma once

// The real bellwick playing to a private sink, and the hook tool reaching it as an agent in a
// container would: no session bus, the app's agent socket its only way in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AppSession.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"

namespace bellwick::test {

inline std::filesystem::path agentSocketOf(const AppSession& session) {
    return session.home() / ".run/bellwick/agent.sock";
}

// Starts the app with these defaults, its sounds going to the sink; true once its tray item
// and its agent socket are there.
inline bool startAtSink(AppSession& session, const PrivateSink& sink,
                        const nlohmann::json& defaults) {
    using namespace std::chrono_literals;
    session.writeDefaults(defaults);
    session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                {"PULSE_SINK", sink.name()}};
    session.start();
    if (!session.waitForTrayItem()) return false;
    return runQtLoopUntil([&] { return std::filesystem::exists(agentSocketOf(session)); }, 10s);
}

// Runs the tool with the arguments; its exit status.
inline std::optional<int> runHookOverSocket(AppSession& session,
                                            const std::vector<std::string>& argv) {
    using namespace std::chrono_literals;
    std::filesystem::create_directories(session.home() / "no-bus");
    ChildProcess hook(argv,
                      {{"HOME", session.home().string()},
                       {"XDG_RUNTIME_DIR", (session.home() / "no-bus").string()},
                       {"BELLWICK_AGENT_SOCKET", agentSocketOf(session).string()},
                       {"PATH", "/usr/bin:/bin"}},
                      session.desktop.dir() / "hook.log");
    return hook.waitForExit(10s);
}

}  // namespace bellwick::test
