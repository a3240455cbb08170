// The real coding agents, at the versions scripts/agents.sh pins, run offline in a network
// namespace with only loopback, after Bellwick's own installer registered the hook tool: each
// "needs you" and "done" reaches the session bus as the agent's signal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BusObserver.h"
#include "PrivateBus.h"
#include "agents/AgentTestHome.h"
#include "agents/CopilotHookInstaller.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/SettingsFileHookInstaller.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(BELLWICK_SOURCE_DIR) / "tests/hook/agents";

fs::path agentsCache() {
    if (const char* cache = std::getenv("BELLWICK_AGENTS_CACHE")) return cache;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/nonexistent") / ".cache/bellwick-agents";
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

AgentSignal signal(const char* agent, const char* event) {
    return {std::string("com.bellwick.agent.") + agent, event, ""};
}

class RealAgentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("unshare -n true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "cannot make a network namespace here";
        home.locations.helper = fs::path(BELLWICK_HOOK_PATH);
        fs::create_directories(work);
    }

    // Runs `command` offline with the agent's environment; its output goes to `log`.
    int runOffline(const std::map<std::string, std::string>& extra, const std::string& command) {
        std::map<std::string, std::string> env = {
            {"PATH", "/usr/local/bin:/usr/bin:/bin"},
            {"HOME", home.locations.homePath.string()},
            {"XDG_CONFIG_HOME", home.home(".config").string()},
            {"XDG_DATA_HOME", home.home(".local/share").string()},
            {"XDG_CACHE_HOME", home.home(".cache").string()},
            {"XDG_STATE_HOME", home.home(".local/state").string()},
            {"DBUS_SESSION_BUS_ADDRESS", bus->address()},
            {"STANDIN_LOG", (home.dir.path() / "standin.log").string()},
        };
        for (const auto& [name, value] : extra) env[name] = value;
        std::string line = "cd " + quoted(work.string()) + " && env -i";
        for (const auto& [name, value] : env) line += " " + quoted(name + "=" + value);
        line += " timeout 120 unshare -n " + quoted((kScripts / "offline.sh").string()) +
                " 18080 " + command + " </dev/null >" + quoted(log.string()) + " 2>&1";
        return std::system(line.c_str());
    }

    std::string logText() const { return readText(log); }

    PrivateBus* bus = &PrivateBus::shared();
    AgentTestHome home;
    fs::path work = home.dir.path() / "project";
    fs::path log = home.dir.path() / "agent.log";
};

TEST_F(RealAgentsTest, OpenCodeAsksAndFinishesThroughItsPlugin) {
    const auto cache = agentsCache();
    const auto binary = cache / "opencode/node_modules/opencode-linux-x64/bin/opencode";
    const auto pluginHelper = cache / "opencode-plugin";
    if (!fs::exists(binary) || !fs::exists(pluginHelper / "node_modules/@opencode-ai/plugin"))
        GTEST_SKIP() << "OpenCode is not in " << cache << " (scripts/agents.sh)";

    OpenCodePluginInstaller installer(home.locations, home.files);
    ASSERT_EQ(installer.install(), std::nullopt);
    const auto config = home.home(".config/opencode");
    // Offline, OpenCode cannot fetch the helper package a plugin folder asks for; with the
    // package, its manifest and its lock file in place it does not try.
    ASSERT_EQ(std::system(("cp -a " + quoted((pluginHelper / "node_modules").string()) + " " +
                           quoted((pluginHelper / "package.json").string()) + " " +
                           quoted((pluginHelper / "package-lock.json").string()) + " " +
                           quoted(config.string()))
                              .c_str()),
              0);
    std::ofstream(config / "opencode.json") << R"({
  "$schema": "https://opencode.ai/config.json",
  "model": "standin/stand-in",
  "autoupdate": false,
  "share": "disabled",
  "permission": {"bash": "ask", "edit": "ask"},
  "provider": {"standin": {"npm": "@ai-sdk/openai-compatible", "name": "Stand-in",
    "options": {"baseURL": "http://127.0.0.1:18080/v1", "apiKey": "dummy"},
    "models": {"stand-in": {"name": "Stand-in"}}}}
})";

    BusObserver observer(bus->address());
    const int status = runOffline({{"OPENCODE_DISABLE_MODELS_FETCH", "1"},
                                   {"OPENCODE_DISABLE_AUTOUPDATE", "1"},
                                   {"OPENCODE_DISABLE_DEFAULT_PLUGINS", "1"}},
                                  quoted(binary.string()) + " run 'make the file'");
    EXPECT_EQ(status, 0) << logText();
    // The agent's own log: it asked, and the run declined as a headless run does.
    EXPECT_NE(logText().find("permission requested: bash"), std::string::npos) << logText();
    EXPECT_EQ(observer.collect(2), (std::vector<AgentSignal>{signal("opencode", "needs_you"),
                                                             signal("opencode", "done")}))
        << logText();
}

// Gemini CLI's own fake-response mode stands in for the model; its hooks run only in trusted
// folders, which the variable grants.
TEST_F(RealAgentsTest, GeminiFinishesThroughItsSettingsFile) {
    const auto binary = agentsCache() / "gemini/node_modules/.bin/gemini";
    if (!fs::exists(binary)) GTEST_SKIP() << "Gemini CLI is not in " << agentsCache();
    home.write(".gemini/settings.json",
               R"({"security": {"auth": {"selectedType": "gemini-api-key"}}})");
    auto installer = SettingsFileHookInstaller::gemini(home.locations, home.files);
    ASSERT_EQ(installer.install(), std::nullopt);

    BusObserver observer(bus->address());
    const int status =
        runOffline({{"GEMINI_API_KEY", "dummy"}, {"GEMINI_CLI_TRUST_WORKSPACE", "true"}},
                   quoted(binary.string()) + " -m gemini-2.5-flash --fake-responses-non-strict " +
                       quoted((kScripts / "gemini-done.jsonl").string()) + " -p hello");
    EXPECT_EQ(status, 0) << logText();
    EXPECT_NE(logText().find("All done."), std::string::npos) << logText();
    EXPECT_EQ(observer.collect(1), std::vector<AgentSignal>{signal("gemini", "done")}) << logText();
}

// Qwen Code speaks to an OpenAI-compatible endpoint: the loopback stand-in.
TEST_F(RealAgentsTest, QwenFinishesThroughItsSettingsFile) {
    const auto binary = agentsCache() / "qwen/node_modules/.bin/qwen";
    if (!fs::exists(binary)) GTEST_SKIP() << "Qwen Code is not in " << agentsCache();
    home.write(".qwen/settings.json", R"({"security": {"auth": {"selectedType": "openai"}}})");
    auto installer = SettingsFileHookInstaller::qwen(home.locations, home.files);
    ASSERT_EQ(installer.install(), std::nullopt);

    BusObserver observer(bus->address());
    const int status = runOffline({{"OPENAI_API_KEY", "dummy"},
                                   {"OPENAI_BASE_URL", "http://127.0.0.1:18080/v1"},
                                   {"OPENAI_MODEL", "stand-in"}},
                                  quoted(binary.string()) + " -p hello");
    EXPECT_EQ(status, 0) << logText();
    EXPECT_EQ(observer.collect(1), std::vector<AgentSignal>{signal("qwen", "done")}) << logText();
}

// Copilot CLI without GitHub: its own-provider mode against the loopback stand-in, reading the
// hook file of Bellwick's own among its user hook files.
TEST_F(RealAgentsTest, CopilotFinishesThroughItsOwnHookFile) {
    const auto binary = agentsCache() / "copilot/node_modules/.bin/copilot";
    if (!fs::exists(binary)) GTEST_SKIP() << "Copilot CLI is not in " << agentsCache();
    CopilotHookInstaller installer(home.locations, home.files, std::nullopt);
    ASSERT_EQ(installer.install(), std::nullopt);

    BusObserver observer(bus->address());
    const int status = runOffline({{"COPILOT_PROVIDER_BASE_URL", "http://127.0.0.1:18080/v1"},
                                   {"COPILOT_PROVIDER_API_KEY", "dummy"},
                                   {"COPILOT_MODEL", "stand-in"}},
                                  quoted(binary.string()) + " -p hello");
    EXPECT_EQ(status, 0) << logText();
    EXPECT_EQ(observer.collect(1), std::vector<AgentSignal>{signal("copilot", "done")})
        << logText();
}

}  // namespace
}  // namespace bellwick::test
