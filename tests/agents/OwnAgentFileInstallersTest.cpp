// The agents whose registration is a whole file of Bellwick's own: Copilot CLI's hook file and
// OpenCode's plugin, on temp HOMEs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "AgentTestHome.h"
#include "TestStore.h"
#include "agents/AgentInstallers.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/OwnHooksFileInstaller.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Kind {
    const char* name;
    const char* file;   // below the home
    const char* agent;  // the row
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const Kind kinds[] = {
    {"Copilot", ".copilot/hooks/bellwick.json", "copilot"},
    {"OpenCode", ".config/opencode/plugins/bellwick.js", "opencode"},
};

class OwnAgentFileTest : public ::testing::TestWithParam<Kind> {
  protected:
    fs::path file() const { return home.home(GetParam().file); }
    fs::path backup() const { return file().string() + ".bellwick.bak"; }

    AgentTestHome home;
    ScriptedFiles files;
    std::unique_ptr<AgentInstaller> installer =
        makeInstaller(agent(GetParam().agent), {home.locations, files});
};

TEST_P(OwnAgentFileTest, InstallWritesTheWholeFileOnceAndRemovalTakesItAway) {
    home.write(fs::path(GetParam().file).parent_path() / "mine.json", "{}");
    EXPECT_FALSE(installer->isInstalled());
    ASSERT_EQ(installer->install(), std::nullopt);
    EXPECT_EQ(installer->filePath(), file());
    EXPECT_EQ(readText(file()), installer->hooksSnippet());
    EXPECT_NE(readText(file()).find("\"" + home.home(".bellwick/bin/bellwick-hook").string()),
              std::string::npos);
    EXPECT_EQ(modeOf(home.home(".bellwick/bin/bellwick-hook")), 0755u);
    EXPECT_TRUE(installer->isInstalled());

    // Twice is once: an unchanged file is not written again, and needs no backup.
    files.writes.clear();
    ASSERT_EQ(installer->install(), std::nullopt);
    EXPECT_TRUE(files.writes.empty());
    EXPECT_FALSE(fs::exists(backup()));

    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(installer->isInstalled());
    EXPECT_EQ(readText(fs::path(file()).parent_path() / "mine.json"), "{}") << "a neighbour";
    EXPECT_EQ(installer->uninstall(), std::nullopt) << "nothing left to remove";
}

TEST_P(OwnAgentFileTest, AFileOfTheSameNameIsBackedUpBeforeItIsReplaced) {
    home.write(GetParam().file, "the user's own\n");
    EXPECT_FALSE(installer->isInstalled());
    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_EQ(readText(file()), "the user's own\n") << "not ours, so not removed";

    ASSERT_EQ(installer->install(), std::nullopt);
    EXPECT_EQ(readText(backup()), "the user's own\n");
    EXPECT_TRUE(installer->isInstalled());
}

TEST_P(OwnAgentFileTest, AFileTheUserAddedToIsBackedUpBeforeItIsRemoved) {
    ASSERT_EQ(installer->install(), std::nullopt);
    const auto edited = readText(file()) + "\n// and my own line\n";
    home.write(GetParam().file, edited);
    // No copy, no removal.
    files.writeFailure = std::make_error_code(std::errc::no_space_on_device);
    const auto refused = installer->uninstall();
    ASSERT_TRUE(refused && refused->platform());
    EXPECT_EQ(refused->platform()->code, std::errc::no_space_on_device);
    EXPECT_EQ(readText(file()), edited);

    files.writeFailure = {};
    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(readText(backup()), edited);
}

TEST_P(OwnAgentFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    home.write(GetParam().file, "unknown");
    files.unreadable = file();
    const auto installed = installer->install();
    ASSERT_TRUE(installed && installed->platform());
    EXPECT_EQ(installed->platform()->path, file());
    EXPECT_TRUE(installer->uninstall().has_value());
    EXPECT_FALSE(installer->isInstalled());
    files.unreadable.reset();
    EXPECT_EQ(readText(file()), "unknown");
    EXPECT_FALSE(fs::exists(backup()));
}

TEST_P(OwnAgentFileTest, AFailedWriteLeavesTheOldFile) {
    home.write(GetParam().file, "old");
    files.writeFailure = std::make_error_code(std::errc::no_space_on_device);
    const auto installed = installer->install();
    ASSERT_TRUE(installed && installed->platform());
    EXPECT_EQ(installed->platform()->code, std::errc::no_space_on_device);
    EXPECT_EQ(readText(file()), "old");
}

INSTANTIATE_TEST_SUITE_P(Kinds, OwnAgentFileTest, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopilotHooksTest, WritesTheDocumentedHookFileUnderCopilotHome) {
    AgentTestHome home;
    const auto copilotHome = home.dir.path() / "elsewhere";
    OwnHooksFileInstaller installer(
        agent("copilot"), {home.locations, home.files, nullptr, [&](std::string_view name) {
                               return name == "COPILOT_HOME" ? std::optional(copilotHome.string())
                                                             : std::nullopt;
                           }});
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_FALSE(fs::exists(home.home(".copilot")));
    const auto document = json::parse(readText(copilotHome / "hooks/bellwick.json"));
    const std::string tool = "\"" + home.home(".bellwick/bin/bellwick-hook").string() + "\"";
    const json expected = {
        {"version", 1},
        {"hooks",
         {{"agentStop",
           {{{"type", "command"}, {"bash", tool + " copilot done"}, {"timeoutSec", 5}}}},
          {"notification",
           {{{"type", "command"},
             {"matcher", "permission_prompt|elicitation_dialog"},
             {"bash", tool + " copilot needs_you"},
             {"timeoutSec", 5}}}}}}};
    EXPECT_EQ(document, expected);
}

// The plugin's own logic, run by Node with OpenCode's event shapes and a tool that records
// its arguments.
TEST(OpenCodePluginTest, SpeaksForTheTopLevelSessionOnly) {
    if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
    AgentTestHome home("home \"quoted\" $HOME `x`");
    const auto log = home.dir.path() / "calls.log";
    const auto tool =
        home.dir.write("recorder", "#!/bin/sh\necho \"$@\" >> '" + log.string() + "'\n");
    fs::permissions(tool, static_cast<fs::perms>(0755));
    const auto plugin = home.dir.write("plugin.mjs", OpenCodePluginInstaller::pluginSource(tool));
    const auto driver = home.dir.write("drive.mjs", R"(
import { BellwickPlugin } from ")" + plugin.string() + R"(";
const hooks = await BellwickPlugin({});
const send = (type, properties) => hooks.event({ event: { type, properties } });
await send("session.created", { info: { id: "top" } });
await send("session.created", { info: { id: "sub", parentID: "top" } });
await send("session.idle", { sessionID: "sub" });
await send("permission.asked", { id: "p1", sessionID: "sub" });
await send("question.asked", { id: "q1", sessionID: "top" });
await send("message.updated", { info: { id: "m" } });
await send("session.idle", { sessionID: "top" });
await send("session.idle", {});
await new Promise((done) => setTimeout(done, 500));
)");
    ASSERT_EQ(std::system(("node '" + driver.string() + "'").c_str()), 0);
    // Each call is its own detached process: they may finish in any order.
    std::vector<std::string> calls;
    std::istringstream lines(readText(log));
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"opencode done", "opencode done",
                                               "opencode needs_you", "opencode needs_you"}));
}

}  // namespace
}  // namespace bellwick::test

namespace bellwick::test {
namespace {

// At launch an agent that is on gets its file back; one whose file lost Bellwick's entries is
// turned off and left alone; one that is off is not touched.
TEST(LaunchSyncTest, LaunchSyncFollowsTheFile) {
    const auto& row = agent("opencode");
    const struct {
        const char* name;
        bool on;
        bool installedBefore;
        bool onAfter;
        bool installedAfter;
    } cases[] = {
        {"on and installed", true, true, true, true},
        {"on, file gone", true, false, false, false},
        {"off", false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentTestHome home;
        TestStore settings;
        OpenCodePluginInstaller installer(row, {home.locations, home.files});
        if (c.installedBefore) {
            ASSERT_EQ(installer.install(), std::nullopt);
        }
        // An older tool in place: a sync that puts the registration back also renews it.
        home.write(".bellwick/bin/bellwick-hook", "old");
        settings.store.opencodeAgentEnabled = c.on;
        EXPECT_EQ(installer.syncWithSettings(settings.store), std::nullopt);
        EXPECT_EQ(settings.store.opencodeAgentEnabled(), c.onAfter);
        EXPECT_EQ(installer.isInstalled(), c.installedAfter);
        EXPECT_EQ(readText(home.home(".bellwick/bin/bellwick-hook")) != "old",
                  c.on && c.installedBefore);
    }
}

// A file that cannot be read is not a file that lost Bellwick's entries: the switch stays on,
// the sync says why, and nothing is written. So for every agent, whatever its sync trusts.
TEST(LaunchSyncTest, LaunchSyncKeepsTheSwitchWhenTheFileCannotBeRead) {
    for (const auto& row : agentTable()) {
        SCOPED_TRACE(std::string(row.name));
        AgentTestHome home;
        ScriptedFiles files;
        TestStore settings;
        std::unique_ptr<AgentInstaller> installer = makeInstaller(row, {home.locations, files});
        ASSERT_EQ(installer->install(), std::nullopt);
        const auto path = installer->filePath();
        const std::string before = readText(path);
        files.unreadable = path;
        files.writes.clear();
        settings.store.*row.agentSwitch = true;

        const auto error = installer->syncWithSettings(settings.store);
        ASSERT_TRUE(error.has_value());
        ASSERT_NE(error->platform(), nullptr);
        EXPECT_EQ(error->platform()->path, path);
        EXPECT_TRUE((settings.store.*row.agentSwitch)());
        EXPECT_TRUE(files.writes.empty());
        EXPECT_EQ(readText(path), before);
    }
}

}  // namespace
}  // namespace bellwick::test
