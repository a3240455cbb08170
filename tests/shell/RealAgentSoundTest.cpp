#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AppSession.h"
#include "agents/AgentTestHome.h"
#include "agents/OpenCodePluginInstaller.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The whole way, for real: OpenCode, offline in a network namespace of its own, runs the
// plugin Bellwick's installer wrote; the running bellwick hears it and the agent's sound
// reaches a null sink.
TEST(RealAgentSoundTest, OpenCodeFinishingSoundsThroughARunningBellwick) {
    ensureWidgetApplication();
    const char* cacheVariable = std::getenv("BELLWICK_AGENTS_CACHE");
    const char* userHome = std::getenv("HOME");
    const fs::path cache =
        cacheVariable ? fs::path(cacheVariable)
                      : fs::path(userHome ? userHome : "/nonexistent") / ".cache/bellwick-agents";
    const auto binary = cache / "opencode/node_modules/opencode-linux-x64/bin/opencode";
    const auto helper = cache / "opencode-plugin";
    if (!fs::exists(binary) || !fs::exists(helper / "package-lock.json"))
        GTEST_SKIP() << "OpenCode is not in " << cache << " (scripts/agents.sh)";
    if (std::system("unshare -n true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cannot make a network namespace here";
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs PULSE_SERVER";
    AppSession session;
    if (auto p = session.problem(); !p.empty()) GTEST_SKIP() << p;
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    MonitorRecorder recorder{sink.monitor()};
    ASSERT_TRUE(recorder.start());

    FakeFileLocations locations;
    locations.homePath = session.home();
    locations.helper = fs::path(BELLWICK_HOOK_PATH);
    PosixFiles files;
    ASSERT_EQ(OpenCodePluginInstaller(locations, files).install(), std::nullopt);
    const auto config = session.home() / ".config/opencode";
    ASSERT_EQ(std::system(("cp -a " + quoted((helper / "node_modules").string()) + " " +
                           quoted((helper / "package.json").string()) + " " +
                           quoted((helper / "package-lock.json").string()) + " " +
                           quoted(config.string()))
                              .c_str()),
              0);
    std::ofstream(config / "opencode.json") << R"({"model": "standin/stand-in",
  "autoupdate": false, "share": "disabled",
  "provider": {"standin": {"npm": "@ai-sdk/openai-compatible", "name": "Stand-in",
    "options": {"baseURL": "http://127.0.0.1:18081/v1", "apiKey": "dummy"},
    "models": {"stand-in": {"name": "Stand-in"}}}}})";

    session.writeDefaults({{"agentAnnouncementShown", true},
                           {"cooldownSeconds", 0.0},
                           {"globalVolume", 1.0},
                           {"batteryEnabled", false},
                           {"cpuEnabled", false},
                           {"wifiEnabled", false},
                           {"usbEnabled", false},
                           {"opencodeAgentEnabled", true}});
    session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                {"PULSE_SINK", sink.name()}};
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();

    const auto work = session.home() / "project";
    fs::create_directories(work);
    const auto log = session.home() / "opencode.log";
    const auto mark = recorder.mark();
    const std::string line =
        "cd " + quoted(work.string()) +
        " && env -i PATH=/usr/bin:/bin HOME=" + quoted(session.home().string()) +
        " DBUS_SESSION_BUS_ADDRESS=" + quoted(session.desktop.busAddress()) +
        " OPENCODE_DISABLE_MODELS_FETCH=1 OPENCODE_DISABLE_AUTOUPDATE=1"
        " OPENCODE_DISABLE_DEFAULT_PLUGINS=1 timeout 120 unshare -n " +
        quoted((fs::path(BELLWICK_SOURCE_DIR) / "tests/hook/agents/offline.sh").string()) +
        " 18081 " + quoted(binary.string()) + " run hello </dev/null >" + quoted(log.string()) +
        " 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << readText(log);
    EXPECT_TRUE(runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, 15s))
        << "OpenCode's done sound at the sink\n"
        << readText(log) << session.output();
    EXPECT_EQ(session.terminate(), 0);
}

}  // namespace
}  // namespace bellwick::test
