// The agents whose registration is a whole file of Bellwick's own: Copilot CLI's hook file,
// OpenCode's and Kilo CLI's plugin, pi's extension and Cline CLI's hook script, on temp HOMEs.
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
#include "agents/HookScriptInstaller.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/OwnHooksFileInstaller.h"
#include "agents/PiExtensionInstaller.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Kind {
    const char* name;
    const char* file;   // below the home
    const char* agent;  // the row
    unsigned mode;      // of a file it creates
    // A file of its name that is the user's own is left alone (a hook named after its event),
    // rather than backed up and replaced.
    bool keepsForeignFile;
};

// googletest finds this by the argument's namespace and uses it to name the parameter in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const Kind kinds[] = {
    {"Copilot", ".copilot/hooks/bellwick.json", "copilot", 0644, false},
    {"OpenCode", ".config/opencode/plugins/bellwick.js", "opencode", 0644, false},
    {"Kilo", ".config/kilo/plugins/bellwick.js", "kilo", 0644, false},
    {"Pi", ".pi/agent/extensions/bellwick.js", "pi", 0644, false},
    {"Cline", ".cline/hooks/TaskComplete", "cline", 0755, true},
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
    EXPECT_EQ(modeOf(file()), GetParam().mode);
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

TEST_P(OwnAgentFileTest, AFileOfTheSameNameIsBackedUpBeforeItIsReplacedOrLeftAlone) {
    home.write(GetParam().file, "the user's own\n");
    EXPECT_FALSE(installer->isInstalled());
    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_EQ(readText(file()), "the user's own\n") << "not ours, so not removed";

    files.writes.clear();
    const auto installed = installer->install();
    if (GetParam().keepsForeignFile) {
        // The user's hook goes on running; the alert says what is in the way.
        ASSERT_TRUE(installed && installed->occupiedFile());
        EXPECT_EQ(installed->description(),
                  std::string("There's already a ~/") + GetParam().file +
                      " that isn't Bellwick's, and Bellwick leaves it alone. Move or rename it, "
                      "then try again.");
        EXPECT_EQ(readText(file()), "the user's own\n");
        EXPECT_FALSE(fs::exists(backup()));
        EXPECT_TRUE(files.writes.empty());
        EXPECT_FALSE(installer->isInstalled());
        return;
    }
    ASSERT_EQ(installed, std::nullopt);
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
    // The first half guards the second: a removal that wrongly succeeded gives an empty optional,
    // which must not be dereferenced.
    ASSERT_TRUE(refused && refused->platform());
    EXPECT_EQ(refused->platform()->code, std::errc::no_space_on_device);
    // The copy has to be written before the file is removed. In the other order a full disk would
    // cost the user the edited text.
    EXPECT_EQ(readText(file()), edited);

    // An empty error code means that writes succeed again.
    files.writeFailure = {};
    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(readText(backup()), edited);
}

// Unreadable is treated as unknown content, not as a missing file: install and uninstall both
// report an error, and isInstalled answers false.
TEST_P(OwnAgentFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    home.write(GetParam().file, "unknown");
    files.unreadable = file();
    const auto installed = installer->install();
    ASSERT_TRUE(installed && installed->platform());
    EXPECT_EQ(installed->platform()->path, file());
    EXPECT_TRUE(installer->uninstall().has_value());
    EXPECT_FALSE(installer->isInstalled());
    // The block ends before the checks, which then look at the real file and find its bytes
    // unchanged and no backup beside it.
    files.unreadable.reset();
    EXPECT_EQ(readText(file()), "unknown");
    EXPECT_FALSE(fs::exists(backup()));
}

TEST_P(OwnAgentFileTest, AFailedWriteLeavesTheOldFile) {
    home.write(GetParam().file, "old bellwick-hook");
    files.writeFailure = std::make_error_code(std::errc::no_space_on_device);
    const auto installed = installer->install();
    ASSERT_TRUE(installed && installed->platform());
    EXPECT_EQ(installed->platform()->code, std::errc::no_space_on_device);
    EXPECT_EQ(readText(file()), "old bellwick-hook");
}

// The kind's name becomes part of the test's name, as in
// Kinds/OwnAgentFileTest.AFailedWriteLeavesTheOldFile/Copilot. googletest accepts letters, digits
// and underscores there, and no name twice.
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

// The agents whose folder an environment variable moves: set to an absolute path, it stands
// for the folder above the file's; unset, empty or relative, the file stays in the home.
TEST(AgentFolderVariableTest, MovesTheFileWhereTheAgentLooks) {
    const struct {
        const char* agent;
        const char* variable;
        const char* home;       // the file below the home
        const char* elsewhere;  // below the variable's folder
    } cases[] = {
        {"copilot", "COPILOT_HOME", ".copilot/hooks/bellwick.json", "hooks/bellwick.json"},
        {"pi", "PI_CODING_AGENT_DIR", ".pi/agent/extensions/bellwick.js", "extensions/bellwick.js"},
        {"cline", "CLINE_DIR", ".cline/hooks/TaskComplete", "hooks/TaskComplete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent);
        AgentTestHome home;
        const auto folder = home.dir.path() / "elsewhere";
        for (const std::optional<std::string>& value :
             {std::optional(folder.string()), std::optional<std::string>(),
              std::optional<std::string>(""), std::optional<std::string>("relative/folder")}) {
            auto installer =
                makeInstaller(agent(c.agent),
                              {home.locations, home.files, nullptr, [&](std::string_view name) {
                                   return name == c.variable ? value : std::optional<std::string>();
                               }});
            const bool moved = value && value->starts_with("/");
            EXPECT_EQ(installer->filePath(), moved ? folder / c.elsewhere : home.home(c.home))
                << value.value_or("unset");
        }
    }
}

// A recording stand-in of the tool in a home whose name a shell or a script could trip over:
// each run appends its arguments as one line.
struct RecordingTool {
    AgentTestHome home{"home \"quoted\" $HOME `x`"};
    fs::path log = home.dir.path() / "calls.log";
    fs::path path = [this] {
        auto tool = home.dir.write("recorder", "#!/bin/sh\necho \"$@\" >> '" + log.string() +
                                                   "'\nexit ${RECORDER_STATUS:-0}\n");
        fs::permissions(tool, static_cast<fs::perms>(0755));
        return tool;
    }();

    // The calls, sorted: detached calls may finish in any order.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::istringstream in(readText(log));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

// The plugin's own logic, run by Node with OpenCode's event shapes (which Kilo CLI shares) and
// a tool that records its arguments.
TEST(OpenCodePluginTest, SpeaksForTheTopLevelSessionOnly) {
    if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
    for (const char* name : {"opencode", "kilo"}) {
        SCOPED_TRACE(name);
        RecordingTool tool;
        const auto plugin = tool.home.dir.write(
            "plugin.mjs", OpenCodePluginInstaller::pluginSource(agent(name), tool.path));
        const auto driver = tool.home.dir.write("drive.mjs", R"(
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
        const std::string word = name;
        EXPECT_EQ(tool.calls(),
                  (std::vector<std::string>{word + " done", word + " done", word + " needs_you",
                                            word + " needs_you"}));
    }
}

// The extension's own logic, run by Node against a stand-in of pi's extension API: each end of
// a prompt's run runs the tool once, with a time-out, and pi waits for it.
TEST(PiExtensionTest, RunsTheToolAtTheEndOfEachRunAndWaitsForIt) {
    if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
    RecordingTool tool;
    const auto extension = tool.home.dir.write(
        "extension.mjs", PiExtensionInstaller::extensionSource(agent("pi"), tool.path));
    const auto seen = tool.home.dir.path() / "seen.json";
    const auto driver = tool.home.dir.write("drive.mjs", R"(
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import extension from ")" + extension.string() + R"(";
const handlers = {};
extension({
  on: (event, handler) => { handlers[event] = handler; },
  exec: async (command, args, options) => {
    if (!(options.timeout > 0)) throw new Error("no time-out");
    return { code: spawnSync(command, args, { stdio: "ignore" }).status };
  },
});
const calls = () => readFileSync(process.argv[3], "utf8").split("\n").filter(Boolean).length;
await handlers.agent_end({ messages: [] });
const afterFirst = calls();
process.env.RECORDER_STATUS = "3";
await handlers.agent_end({ messages: [] });
writeFileSync(process.argv[2], JSON.stringify({ events: Object.keys(handlers), afterFirst }));
)");
    ASSERT_EQ(std::system(("node '" + driver.string() + "' '" + seen.string() + "' '" +
                           tool.log.string() + "'")
                              .c_str()),
              0)
        << "a tool that fails does not fail pi's handler";
    EXPECT_EQ(tool.calls(), (std::vector<std::string>{"pi done", "pi done"}));
    EXPECT_EQ(json::parse(readText(seen)),
              json::parse(R"({"events": ["agent_end"], "afterFirst": 1})"))
        << "the run is over when the handler is";
}

// Cline CLI runs the script with the interpreter its first line names, the hook's payload on
// standard input.
TEST(HookScriptTest, RunsTheToolWithTheEventsWordWhateverTheHomeIsCalled) {
    RecordingTool tool;
    const auto script = tool.home.dir.write(
        "TaskComplete", HookScriptInstaller::scriptText(agent("cline"), tool.path));
    EXPECT_EQ(readText(script).rfind("#!/bin/sh\n", 0), 0u);
    const auto payload = tool.home.dir.write("payload.json", R"({"hookName": "agent_end"})");
    ASSERT_EQ(std::system(("sh '" + script.string() + "' < '" + payload.string() + "'").c_str()),
              0);
    EXPECT_EQ(tool.calls(), std::vector<std::string>{"cline done"});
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
