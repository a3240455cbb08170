/*
 * Checks the installer that edits ~/.codex/hooks.json and keeps the codexAgentEnabled setting in
 * line with it. Its own groups belong under Stop, with the word done, and under PermissionRequest,
 * with needs_you; own groups under other events are removed, including those that name claude as
 * the agent. In a sync the file leads: an own group on either of the two events turns the switch
 * on and brings the file up to date, and none turns it off without a write. A file that can't be
 * read or parsed leaves the switch alone.
 */
#include "agents/AdoptingHooksFileInstaller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "TestStore.h"
#include "support/CapturingLog.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* hooksFile = ".codex/hooks.json";

class CodexHooksTest : public ::testing::Test {
  protected:
    std::string tool() const { return home.home(".bellwick/bin/bellwick-hook").string(); }
    // The agent is a parameter because the tests need groups naming claude, as found after an
    // import, as well as the codex groups that install writes.
    json group(const std::string& agent, const std::string& word) const {
        return {{"hooks",
                 {{{"type", "command"},
                   {"command", std::string("\"") + tool() + "\" " + agent + " " + word}}}}};
    }
    json fileDocument() const { return json::parse(readText(home.home(hooksFile))); }

    // Declared before installer, which is initialised from its locations and files.
    AgentTestHome home;
    TestStore settings;
    AdoptingHooksFileInstaller installer{agent("codex"), {home.locations, home.files}};
};

const json userStop = {{"hooks", {{{"type", "command"}, {"command", "notify-send done"}}}}};

TEST_F(CodexHooksTest, SyncAdoptsHooksImportedFromClaudeCode) {
    // The hooks as Claude Code has them: the same tool, but with claude as the agent and with a
    // Notification event, which this installer doesn't use for its own groups.
    home.write(hooksFile, json{{"hooks",
                                {{"Stop", {userStop, group("claude", "done")}},
                                 {"Notification", {group("claude", "notification")}}}},
                               {"other", {1, 2}}}
                              .dump());
    // Makes sure that the switch found on below was turned on by the sync.
    ASSERT_FALSE(settings.store.codexAgentEnabled());

    ASSERT_EQ(installer.syncWithSettings(settings.store), std::nullopt);
    EXPECT_TRUE(settings.store.codexAgentEnabled());
    EXPECT_TRUE(settings.store.hasPendingSave());
    // Under Stop the claude group is replaced by a codex one after the user's. Notification held
    // nothing else, so the emptied event goes, and PermissionRequest is added.
    EXPECT_EQ(fileDocument(), json({{"hooks",
                                     {{"Stop", {userStop, group("codex", "done")}},
                                      {"PermissionRequest", {group("codex", "needs_you")}}}},
                                    {"other", {1, 2}}}));
}

TEST_F(CodexHooksTest, InstallDropsOwnGroupsElsewhereAndKeepsForeignOnes) {
    // Only the claude group under Notification is to go. The string, the list that was empty from
    // the start and the group without a hooks key aren't the installer's and have to stay.
    home.write(hooksFile, json{{"hooks",
                                {{"Notification", {userStop, group("claude", "notification")}},
                                 {"PreToolUse", "not a list"},
                                 {"PostToolUse", {userStop}},
                                 {"SessionStart", json::array()},
                                 {"PermissionRequest", {{{"matcher", "*"}}}}}}}
                              .dump());
    ASSERT_EQ(installer.install(), std::nullopt);
    // The second run must change nothing; the comparison below would show doubled groups.
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_EQ(fileDocument(),
              json({{"hooks",
                     {{"Notification", {userStop}},
                      {"PreToolUse", "not a list"},
                      {"PostToolUse", {userStop}},
                      {"SessionStart", json::array()},
                      {"Stop", {group("codex", "done")}},
                      {"PermissionRequest", {{{"matcher", "*"}}, group("codex", "needs_you")}}}}}));
    EXPECT_TRUE(installer.isInstalled());
}

TEST_F(CodexHooksTest, InstallCreatesTheFolder) {
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_EQ(fileDocument(), json({{"hooks",
                                     {{"Stop", {group("codex", "done")}},
                                      {"PermissionRequest", {group("codex", "needs_you")}}}}}));
    EXPECT_EQ(modeOf(home.home(hooksFile)), 0600u);
    EXPECT_EQ(modeOf(tool()), 0755u);
}

TEST_F(CodexHooksTest, SyncSwitchesOffWithoutWritingWhenNoOwnGroupsOnItsEvents) {
    // The second case has an own command, but under Notification, which doesn't count for the
    // switch. The last one is a file of zero bytes, which here means no hooks rather than an
    // invalid file.
    const std::string cases[] = {
        R"({"hooks":{"Stop":[{"hooks":[{"type":"command","command":"notify-send"}]}]}})",
        R"({"hooks":{"Notification":[{"hooks":[{"command":"\"/x/.bellwick/bin/bellwick-hook\" claude notification"}]}]}})",
        R"({"hooks":{"Stop":[{"hooks":[{"command":"~/bin/log-bellwick-hook-calls.sh"}]}]}})",
        "",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        auto path = home.write(hooksFile, bytes);
        // Set in each round because the sync of the round before has turned it off.
        settings.store.codexAgentEnabled = true;
        ASSERT_EQ(installer.syncWithSettings(settings.store), std::nullopt);
        EXPECT_FALSE(settings.store.codexAgentEnabled());
        EXPECT_EQ(readText(path), bytes);
        EXPECT_FALSE(fs::exists(installer.backupPath()));
    }
}

TEST_F(CodexHooksTest, SyncKeepsTheSwitchWhenTheFileCannotBeReadAndSaysSo) {
    // Each file below contains this own group where sync can't get at it. Treating such a file as
    // one without hooks would wrongly turn the switch off.
    const auto own = group("codex", "done").dump();
    struct Case {
        const char* name;
        std::string bytes;
        bool unreadable;
        std::string logged;
    };
    // JSON has no comments, so the first file fails to parse although the rest of it is well
    // formed.
    const Case cases[] = {
        {"commented", "// mine\n{\"hooks\": {\"Stop\": [" + own + "]}}", false,
         "holds no JSON object"},
        {"not an object", "[" + own + "]", false, "holds no JSON object"},
        {"unreadable", "{\"hooks\": {\"Stop\": [" + own + "]}}", true,
         "cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentTestHome fresh;
        TestStore store;
        ScriptedFiles files;
        CapturingLog log;
        AdoptingHooksFileInstaller subject(agent("codex"), {fresh.locations, files, &log});
        auto path = fresh.write(hooksFile, c.bytes);
        if (c.unreadable) files.unreadable = path;

        // With the switch off, the same bad file is neither an error nor worth a log line.
        store.store.codexAgentEnabled = false;
        EXPECT_EQ(subject.syncWithSettings(store.store), std::nullopt)
            << "off: nothing to keep in line";
        EXPECT_FALSE(store.store.codexAgentEnabled());
        EXPECT_TRUE(log.lines.empty());

        store.store.codexAgentEnabled = true;
        // Clears the pending save that the assignment above causes, so that one found after the
        // sync could only come from the sync itself.
        store.store.saveNow();
        auto result = subject.syncWithSettings(store.store);
        ASSERT_TRUE(result.has_value());
        if (c.unreadable)
            EXPECT_EQ(result->platform()->code, std::errc::permission_denied);
        else
            EXPECT_EQ(result, HookResult(InvalidAgentFile{"~/.codex/hooks.json"}));
        EXPECT_TRUE(store.store.codexAgentEnabled());
        EXPECT_FALSE(store.store.hasPendingSave());
        // Exactly one line, although sync ran twice: the pass with the switch off added none.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "Bellwick: Codex hooks not synced, " + path.string() + " " +
                                    c.logged + "; the Codex switch stays on");
        EXPECT_EQ(readText(path), c.bytes);
        EXPECT_TRUE(files.writes.empty()) << "neither the file nor a backup";
    }
}

TEST_F(CodexHooksTest, SyncPassesInstallFailuresOnAndKeepsTheSwitch) {
    const auto bytes = json{{"hooks", {{"Stop", {group("codex", "done")}}}}}.dump();
    auto path = home.write(hooksFile, bytes);
    home.locations.helper.reset();
    // The switch starts off, so finding it on afterwards shows that the own group in the file
    // turned it on even though install failed.
    EXPECT_EQ(installer.syncWithSettings(settings.store), HookResult(MissingHookTool{}));
    EXPECT_TRUE(settings.store.codexAgentEnabled());
    EXPECT_EQ(readText(path), bytes);
}

TEST_F(CodexHooksTest, UninstallCoversEveryEventAndLeavesTheBackupAlone) {
    const auto third = json{{"hooks", {{"PreToolUse", {group("claude", "done")}}}}};
    home.write(hooksFile, third.dump());
    // An own group under PreToolUse alone doesn't count as installed, yet the uninstall below
    // removes one from there.
    EXPECT_FALSE(installer.isInstalled());

    home.write(hooksFile, json{{"hooks",
                                {{"Stop", {userStop, group("codex", "done")}},
                                 {"PermissionRequest", {group("codex", "needs_you")}},
                                 {"PreToolUse", {group("claude", "done")}},
                                 {"Weird", 3}}}}
                              .dump());
    // Uninstall rewrites the hooks file but must neither replace nor delete a backup that is
    // already there.
    home.write(".codex/hooks.json.bellwick.bak", "older backup");
    ASSERT_EQ(installer.uninstall(), std::nullopt);
    // PermissionRequest and PreToolUse held only own groups and go once they are empty. Stop keeps
    // the user's group, and Weird isn't a list, so it is passed over.
    EXPECT_EQ(fileDocument(), json({{"hooks", {{"Stop", {userStop}}, {"Weird", 3}}}}));
    EXPECT_EQ(readText(installer.backupPath()), "older backup");
    EXPECT_FALSE(installer.isInstalled());

    home.write(hooksFile, json{{"hooks", {{"Stop", {group("codex", "done")}}}}, {"k", 1}}.dump());
    ASSERT_EQ(installer.uninstall(), std::nullopt);
    // The only event goes, then hooks itself, and the unrelated key remains.
    EXPECT_EQ(fileDocument(), json({{"k", 1}}));

    fs::remove(home.home(hooksFile));
    // With no file there is nothing to remove, so this succeeds and must not create one.
    EXPECT_EQ(installer.uninstall(), std::nullopt);
    EXPECT_FALSE(fs::exists(home.home(hooksFile)));
}

TEST_F(CodexHooksTest, UnparsableFilesAreNeverChanged) {
    EXPECT_EQ(HookError(InvalidAgentFile{"~/.codex/hooks.json"}).description(),
              "Your ~/.codex/hooks.json isn't valid JSON. Open it, fix the syntax error, then try "
              "again.");
    for (std::string bytes : {"{", "[{}]", "true"}) {
        SCOPED_TRACE(bytes);
        auto path = home.write(hooksFile, bytes);
        EXPECT_EQ(installer.install(), HookResult(InvalidAgentFile{"~/.codex/hooks.json"}));
        EXPECT_FALSE(fs::exists(installer.backupPath()));
        EXPECT_EQ(installer.uninstall(), HookResult(InvalidAgentFile{"~/.codex/hooks.json"}));
        EXPECT_EQ(readText(path), bytes);
    }
    // Zero bytes are invalid for uninstall but a valid start for install, the same as with the
    // claude installer.
    auto path = home.write(hooksFile, "");
    EXPECT_EQ(installer.uninstall(), HookResult(InvalidAgentFile{"~/.codex/hooks.json"}));
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_TRUE(installer.isInstalled());

    fs::remove(path);
    // A folder in the file's place fails to read even for root, which a file mode wouldn't
    // achieve.
    fs::create_directories(path);
    auto result = installer.install();
    ASSERT_TRUE(result && result->platform());
    EXPECT_EQ(result->platform()->code, std::errc::is_a_directory);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(CodexHooksTest, SnippetShowsTheGroupsInstallAdds) {
    auto snippet = installer.hooksSnippet();
    EXPECT_EQ(json::parse(snippet),
              json({{"hooks",
                     {{"Stop", {group("codex", "done")}},
                      {"PermissionRequest", {group("codex", "needs_you")}}}}}));
    // Keys come out in alphabetical order, which only the raw text can show.
    EXPECT_LT(snippet.find("PermissionRequest"), snippet.find("Stop"));
    EXPECT_EQ(installer.hookCommand("done"), std::string("\"") + tool() + "\" codex done");
}

}  // namespace
}  // namespace bellwick::test
