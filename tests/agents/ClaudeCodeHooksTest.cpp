/*
 * Checks how the hook installer edits ~/.claude/settings.json for the claude agent. Install adds
 * one group of its own under Stop and one under Notification, uninstall takes its own entries out
 * again, and what the user wrote has to survive both. A typical test writes a settings file into a
 * test home, calls the installer, then compares either the parsed JSON or the raw bytes and looks
 * for a backup. Some tests change the home's locations after the installer has been built and
 * expect it to act on the change.
 */
#include "agents/HooksFileInstaller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AgentTestHome.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Relative to the home folder, which is the form that home.write and home.home take.
constexpr const char* settings = ".claude/settings.json";

// The helpers build the expected command and group by hand instead of asking the installer, so a
// wrong command written by it shows up as a difference.
class ClaudeCodeHooksTest : public ::testing::Test {
  protected:
    std::string tool() const { return home.home(".bellwick/bin/bellwick-hook").string(); }
    // For the word "done" this gives the quoted tool path followed by: claude done. The path isn't
    // escaped here, whereas AgentHookFile::command escapes quotes, dollar signs, backticks and
    // backslashes, so the two agree only while the home path has none of these.
    std::string command(const std::string& word) const {
        return std::string("\"") + tool() + "\" claude " + word;
    }
    // The inner braces matter: a braced list of string-and-value pairs becomes a JSON object, and
    // one more pair of braces around it makes an array with that object as its single member.
    json own(const std::string& word) const {
        return {{"hooks", {{{"type", "command"}, {"command", command(word)}}}}};
    }
    // Reads the disk again on each call, so a test sees the current state. json::parse throws on
    // malformed text, which fails the test.
    json fileDocument() const { return json::parse(readText(home.home(settings))); }

    // Has to stay above installer: members are built in declaration order, and installer is
    // initialised from home.locations and home.files.
    AgentTestHome home;
    HooksFileInstaller installer{agent("claude"), {home.locations, home.files}};
};

// Neither of these two groups runs the hook tool, so install and uninstall must hand them back
// unchanged.
const json userStop = {{"hooks", {{{"type", "command"}, {"command", "say done"}}}}};
// The matcher, the timeout and the non-ASCII character don't occur in the installer's own groups;
// they show that a user's group is carried over whole.
const json userMatcher = {
    {"matcher", "Bash"},
    {"hooks", {{{"type", "command"}, {"command", "logger ✓"}, {"timeout", 5}}}}};

// The expected file is a function because the own groups contain the tool path of a home folder
// that exists only once the case runs.
struct InstallCase {
    const char* name;
    // An empty string is a different case from none: the file exists and has zero bytes.
    std::optional<std::string> before;  // none: no ~/.claude at all
    // The expected file; ownStop / ownNotification mark where the own groups go.
    std::function<json(const json& ownStop, const json& ownNotification)> after;
};

// Parsed documents are compared, so spacing and key order don't count, but the order inside arrays
// does: the own group has to follow the user's groups.
TEST_F(ClaudeCodeHooksTest, InstallMergesOwnGroupsLastAndKeepsEverythingElse) {
    const InstallCase cases[] = {
        {"no folder", std::nullopt,
         [](auto& s, auto& n) {
             return json{{"hooks", {{"Stop", {s}}, {"Notification", {n}}}}};
         }},
        {"empty file", "",
         [](auto& s, auto& n) {
             // Install treats zero bytes like a missing file. A file with a single space is
             // refused as invalid, as a test further down expects.
             return json{{"hooks", {{"Stop", {s}}, {"Notification", {n}}}}};
         }},
        {"other keys and user groups",
         json{{"model", "opus"},
              {"env", {{"A", "1"}}},
              {"hooks", {{"Stop", {userStop, userMatcher}}}}}
             .dump(),
         [](auto& s, auto& n) {
             return json{{"model", "opus"},
                         {"env", {{"A", "1"}}},
                         {"hooks", {{"Stop", {userStop, userMatcher, s}}, {"Notification", {n}}}}};
         }},
        {"mixed group keeps the user's entries; look-alikes are the user's",
         json{
             {"hooks",
              {{"Stop",
                {{{"matcher", "*"},
                  {"hooks",
                   {{{"type", "command"}, {"command", "notify-send 'Claude is done'"}},
                    {{"type", "command"},
                     {"command", "\"/home/old/.bellwick/bin/bellwick-hook\" claude done"}}}}},
                 userStop}},
               {"Notification",
                {{{"hooks",
                   {{{"type", "command"}, {"command", "~/bin/log-bellwick-hook-calls.sh"}}}}},
                 {{"hooks",
                   {{{"type", "command"},
                     {"command", "\"/home/old/.bellwick/bin/bellwick-hook\" claude notification"}},
                    {{"type", "command"}, {"command", "/usr/bin/bellwick-hook claude done"}}}}}}}}}}
             .dump(),
         [](auto& s, auto& n) {
             // Removal works entry by entry. The Stop group with matcher * had two entries; the
             // one naming the tool under /home/old goes although that is another home, and the
             // group lives on with notify-send. The second Notification group likewise keeps
             // /usr/bin/bellwick-hook, which isn't in a .bellwick/bin folder. The new groups then
             // come last.
             return json{
                 {"hooks",
                  {{"Stop",
                    {{{"matcher", "*"},
                      {"hooks",
                       {{{"type", "command"}, {"command", "notify-send 'Claude is done'"}}}}},
                     userStop,
                     s}},
                   {"Notification",
                    {{{"hooks",
                       {{{"type", "command"}, {"command", "~/bin/log-bellwick-hook-calls.sh"}}}}},
                     {{"hooks",
                       {{{"type", "command"}, {"command", "/usr/bin/bellwick-hook claude done"}}}}},
                     n}}}}};
         }},
        {"foreign shapes kept",
         json{{"hooks",
               {{"Stop",
                 {json::object(),
                  {{"hooks", json::array()}},
                  {{"hooks", {"bellwick-hook"}}},
                  {{"hooks", {{{"command", 7}}}}}}}}}}
             .dump(),
         [](auto& s, auto& n) {
             // None of these members holds an own command: no hooks key, an empty hooks list, a
             // bare string as entry, a number as command. They must be stepped over without a type
             // error, and the empty ones must not be tidied away.
             return json{{"hooks",
                          {{"Stop",
                            {json::object(),
                             {{"hooks", json::array()}},
                             {{"hooks", {"bellwick-hook"}}},
                             {{"hooks", {{{"command", 7}}}}},
                             s}},
                           {"Notification", {n}}}}};
         }},
        {"members that are no groups stay in place",
         R"({"hooks": {"Stop": [5, {"hooks": []}, null, {"hooks": [3, {"type": "command", "command": "\"/o/.bellwick/bin/bellwick-hook\" claude done"}]}], "Notification": []}})",
         [](auto& s, auto& n) {
             // The last of the four old members held 3 and an own command; only the command goes,
             // which leaves a hooks list of just 3. The list that was already empty stays, 5 and
             // null keep their places, and the own group becomes the fifth member.
             return json{{"hooks",
                          {{"Stop", {5, {{"hooks", json::array()}}, nullptr, {{"hooks", {3}}}, s}},
                           {"Notification", {n}}}}};
         }},
        {"own group under another event untouched",
         R"({"hooks": {"PreToolUse": [{"hooks": [{"type": "command", "command": "\"/h/.bellwick/bin/bellwick-hook\" claude done"}]}]}})",
         [](auto& s, auto& n) {
             // For claude, cleaning up is limited to Stop and Notification, so the own command
             // under PreToolUse stays while the two new groups are added beside it. The Codex
             // installer differs here.
             return json{
                 {"hooks",
                  {{"PreToolUse",
                    {{{"hooks",
                       {{{"type", "command"},
                         {"command", "\"/h/.bellwick/bin/bellwick-hook\" claude done"}}}}}}},
                   {"Stop", {s}},
                   {"Notification", {n}}}}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case needs a home in which nothing has been written yet, and the fixture's
        // installer is tied to the fixture's home, so each round builds both anew.
        AgentTestHome fresh;
        HooksFileInstaller subject(agent("claude"), {fresh.locations, fresh.files});
        if (c.before) fresh.write(settings, *c.before);
        ASSERT_EQ(subject.install(), std::nullopt);
        const auto tool = fresh.home(".bellwick/bin/bellwick-hook").string();
        // Same shape as own(), but with the tool path of this round's home; own() would give the
        // fixture's path.
        auto group = [&](const char* word) {
            return json{
                {"hooks", {{{"type", "command"}, {"command", "\"" + tool + "\" claude " + word}}}}};
        };
        EXPECT_EQ(json::parse(readText(fresh.home(settings))),
                  c.after(group("done"), group("notification")));
        EXPECT_TRUE(subject.isInstalled());
    }
}

// The second install meets its own groups and must neither double them nor renew the backup. A
// backup taken again at that point would hold the already changed file, and the user's original
// would be lost.
TEST_F(ClaudeCodeHooksTest, InstallTwiceKeepsOneOwnGroupAndTheOriginalInTheBackup) {
    const auto original = json{{"hooks", {{"Stop", {userStop}}}}}.dump();
    home.write(settings, original);
    ASSERT_EQ(installer.install(), std::nullopt);
    const auto first = readText(home.home(settings));
    ASSERT_EQ(installer.install(), std::nullopt);
    // Compared as text, so formatting and key order have to be stable as well, not just the
    // content.
    EXPECT_EQ(readText(home.home(settings)), first);
    EXPECT_EQ(readText(installer.backupPath()), original);
    EXPECT_EQ(fileDocument()["hooks"]["Stop"], json({userStop, own("done")}));
    EXPECT_EQ(fileDocument()["hooks"]["Notification"], json({own("notification")}));
}

TEST_F(ClaudeCodeHooksTest, WritingKeepsModeUnicodeAndTakesBackupOnlyOfExistingFile) {
    // There is no settings file yet, so there is nothing to back up, and the new file is readable
    // and writable by its owner alone.
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_FALSE(fs::exists(installer.backupPath()));
    EXPECT_EQ(modeOf(home.home(settings)), 0600u);

    const std::string original = R"({"título": "ünïcødé 🎵", "n": 1.5})";
    auto path = home.write(settings, original);
    // Chosen to differ from the 0600 of a newly created file; otherwise a kept mode couldn't be
    // told from the default one.
    fs::permissions(path, static_cast<fs::perms>(0640));
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_NE(readText(path).find("\"título\": \"ünïcødé 🎵\""), std::string::npos);
    EXPECT_EQ(readText(installer.backupPath()), original);
    EXPECT_EQ(modeOf(installer.backupPath()), 0640u);
}

TEST_F(ClaudeCodeHooksTest, InstallsTheToolExecutable) {
    home.write(".bellwick/bin/bellwick-hook", "old tool");
    ASSERT_EQ(HookTool(home.locations, home.files).install(), std::nullopt);
    // The tool is a copy of the file that locations.helper points to. It replaces the older
    // content and gets mode 0755, so that the agent can execute it.
    EXPECT_EQ(readText(tool()), readText(*home.locations.helper));
    EXPECT_EQ(modeOf(tool()), 0755u);
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries in the folder.
    auto entries =
        std::distance(fs::directory_iterator(home.home(".bellwick/bin")), fs::directory_iterator());
    EXPECT_EQ(entries, 1) << "no temporary copy left behind";
}

// Here the expected file can be plain JSON, unlike in InstallCase, since uninstall adds nothing
// that depends on the home's path.
struct UninstallCase {
    const char* name;
    std::string before;
    std::optional<json> after;  // none: the file is left byte for byte
};

TEST_F(ClaudeCodeHooksTest, UninstallRemovesOwnEntriesOfItsTwoEvents) {
    // Installed from another home folder: still ours.
    const json ownAnywhere = {
        {"hooks",
         {{{"type", "command"},
           {"command", "\"/home/old/.bellwick/bin/bellwick-hook\" claude done"}}}}};
    // The tool's name is part of this script's name, so a plain substring search would wrongly
    // take it for an own command.
    const json userScript = {
        {"hooks", {{{"type", "command"}, {"command", "~/bin/log-bellwick-hook-calls.sh"}}}}};
    // Containers emptied by the removal go too. In the first case Stop and Notification lose their
    // only group and are dropped, then hooks has no events left and goes as well, which leaves
    // only model. An event outside the two keeps even an own group, and a Notification that is a
    // string stays. An empty Notification list is dropped although nothing of ours was in it, so
    // that file is rewritten.
    const UninstallCase cases[] = {
        {"only own hooks, other keys stay",
         json{{"model", "m"}, {"hooks", {{"Stop", {ownAnywhere}}, {"Notification", {ownAnywhere}}}}}
             .dump(),
         json{{"model", "m"}}},
        {"nothing else becomes empty object",
         json{{"hooks", {{"Stop", {ownAnywhere}}, {"Notification", {ownAnywhere}}}}}.dump(),
         json::object()},
        {"user groups and other events stay",
         json{{"hooks",
               {{"Stop", {userStop, ownAnywhere, userMatcher}},
                {"PreToolUse", {ownAnywhere}},
                {"Notification", "not a list"}}}}
             .dump(),
         json{{"hooks",
               {{"Stop", {userStop, userMatcher}},
                {"PreToolUse", {ownAnywhere}},
                {"Notification", "not a list"}}}}},
        {"a mixed group keeps the user's entry, a look-alike script stays",
         json{{"hooks",
               {{"Stop",
                 {{{"hooks",
                    {{{"type", "command"}, {"command", "notify-send done"}},
                     ownAnywhere["hooks"][0]}}},
                  userScript}}}}}
             .dump(),
         json{{"hooks",
               {{"Stop",
                 {{{"hooks", {{{"type", "command"}, {"command", "notify-send done"}}}}},
                  userScript}}}}}},
        {"an empty list of its events goes", R"({"hooks":{"Stop":[{"a":1}], "Notification":[]}})",
         json{{"hooks", {{"Stop", {{{"a", 1}}}}}}}},
        {"nothing of ours: no write", R"({"hooks":{"Stop":[{"hooks":[{"command":"say"}]}]}})",
         std::nullopt},
        {"hooks a list: no write", R"({"hooks":[{"hooks":[]}]})", std::nullopt},
        {"empty object: no write", "{ }", std::nullopt},
        {"no hooks: no write", R"({"a":1})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = home.write(settings, c.before);
        ASSERT_EQ(installer.uninstall(), std::nullopt);
        // Without an expected document the raw text is compared, so merely reformatting an
        // unaffected file would fail.
        if (c.after)
            EXPECT_EQ(fileDocument(), *c.after);
        else
            EXPECT_EQ(readText(path), c.before);
        // Also holds for the case that still has an own group under PreToolUse, because that event
        // isn't looked at.
        EXPECT_FALSE(installer.isInstalled());
        // Uninstall takes no backup even when it rewrites the file. The cases share one home, so a
        // backup left by one would also fail those after it.
        EXPECT_FALSE(fs::exists(installer.backupPath()));
    }
}

// A missing file means there is nothing to remove: that is success, and the folder must not be
// created on the way.
TEST_F(ClaudeCodeHooksTest, UninstallWithoutFileCreatesNothing) {
    EXPECT_EQ(installer.uninstall(), std::nullopt);
    EXPECT_FALSE(fs::exists(home.home(".claude")));
    EXPECT_FALSE(installer.isInstalled());
}

TEST_F(ClaudeCodeHooksTest, InvalidOrNonObjectFilesAreNeverChanged) {
    // Two kinds of bad content give the same error: text that doesn't parse, such as two documents
    // in a row, and valid JSON whose top level isn't an object, such as null or 5.
    for (std::string bytes : {"{\"hooks\": ", "[]", "\"text\"", "5", "null", "{}{}", " "}) {
        SCOPED_TRACE(bytes);
        auto path = home.write(settings, bytes);
        EXPECT_EQ(installer.install(), HookResult(InvalidAgentFile{"~/.claude/settings.json"}));
        EXPECT_EQ(readText(path), bytes);
        EXPECT_FALSE(fs::exists(installer.backupPath())) << "nothing written, nothing backed up";
        // Only the first round proves this, since the tool then stays in the shared home.
        EXPECT_TRUE(fs::exists(tool())) << "tool is put in place first";
        EXPECT_EQ(installer.uninstall(), HookResult(InvalidAgentFile{"~/.claude/settings.json"}));
        EXPECT_EQ(readText(path), bytes);
        EXPECT_FALSE(installer.isInstalled());
    }
}

// Install accepts zero bytes, as the "empty file" case above shows, but uninstall reports the same
// file as invalid and leaves it as it is.
TEST_F(ClaudeCodeHooksTest, EmptyFileInstallsButCannotBeUninstalled) {
    auto path = home.write(settings, "");
    EXPECT_FALSE(installer.isInstalled());
    EXPECT_EQ(installer.uninstall(), HookResult(InvalidAgentFile{"~/.claude/settings.json"}));
    EXPECT_EQ(readText(path), "");
}

TEST_F(ClaudeCodeHooksTest, UnreadableFileIsNeverReplacedAndTheReasonIsGiven) {
    // Root reads any file whatever its mode; a folder in its place cannot be read by anyone.
    fs::create_directories(home.home(settings));
    auto result = installer.install();
    // The code is read through platform(), so the test must stop here if there is no error or one
    // of another kind.
    ASSERT_TRUE(result && result->platform());
    EXPECT_EQ(result->platform()->code, std::errc::is_a_directory);
    EXPECT_NE(result->description().find("settings.json: Is a directory"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(home.home(settings)));
    result = installer.uninstall();
    ASSERT_TRUE(result && result->platform());
    EXPECT_FALSE(installer.isInstalled());
}

TEST_F(ClaudeCodeHooksTest, ReadAndWriteFailuresCarryTheReason) {
    const std::string original = R"({"keep": true})";
    auto path = home.write(settings, original);
    // Stands in for the real file access, so that failures can be switched on and writes
    // inspected. Its fields are set after subject is built, so subject has to work on this very
    // object.
    ScriptedFiles files;
    HooksFileInstaller subject(agent("claude"), {home.locations, files});

    files.unreadable = path;
    auto result = subject.install();
    ASSERT_TRUE(result && result->platform());
    EXPECT_NE(result->description().find("Permission denied"), std::string::npos);
    EXPECT_EQ(files.writes, std::vector<fs::path>{}) << "neither the file nor a backup";
    // Both operations have to report the same error for the same failed read.
    EXPECT_EQ(subject.uninstall(), result);
    EXPECT_FALSE(subject.isInstalled());

    // With reading possible again, install gets as far as writing and fails there. The code must
    // come through unchanged and the old file must remain whole.
    files.unreadable.reset();
    files.writeFailure = std::make_error_code(std::errc::no_space_on_device);
    result = subject.install();
    ASSERT_TRUE(result && result->platform());
    EXPECT_EQ(result->platform()->code, std::errc::no_space_on_device);
    EXPECT_EQ(readText(path), original);
}

TEST_F(ClaudeCodeHooksTest, FailuresBeforeTheFileLeaveItUntouched) {
    const std::string original = R"({"keep": true})";
    auto path = home.write(settings, original);

    // With no helper there is nothing to copy, so install has to stop before it creates the
    // .bellwick folder.
    home.locations.helper.reset();
    EXPECT_EQ(installer.install(), HookResult(MissingHookTool{}));
    EXPECT_EQ(HookError(MissingHookTool{}).description(),
              "The Bellwick hook tool (libexec/bellwick/bellwick-hook) is missing from this "
              "installation. Reinstall Bellwick and try again.");
    EXPECT_FALSE(fs::exists(home.home(".bellwick")));

    // A helper path is set again to get past the missing-tool error. Now a plain file occupies
    // .bellwick, so the folder for the tool can't be created, and install must give up before it
    // touches or backs up the settings.
    home.locations.helper = home.dir / "app/libexec/bellwick-hook";
    home.write(".bellwick", "a file where the folder goes");
    auto result = installer.install();
    ASSERT_TRUE(result && result->platform());
    EXPECT_FALSE(fs::exists(installer.backupPath()));
    EXPECT_EQ(readText(path), original);
}

TEST_F(ClaudeCodeHooksTest, WithoutAHomeNothingIsWrittenAnywhere) {
    // Joining an empty home with .claude/settings.json would give a relative path, and files would
    // land in the working directory. That is why the checks below look there.
    home.locations.homePath.clear();
    const auto before = fs::current_path();
    EXPECT_TRUE(installer.install().has_value());
    EXPECT_TRUE(installer.uninstall().has_value());
    EXPECT_FALSE(installer.isInstalled());
    EXPECT_FALSE(fs::exists(before / ".bellwick"));
    EXPECT_FALSE(fs::exists(before / ".claude"));
}

TEST_F(ClaudeCodeHooksTest, IsInstalledLooksForOwnEntriesUnderStopAndNotificationOnly) {
    // The entries have no type key, so the command alone decides. In the second case the own
    // command comes after another one, so the search can't stop at the first entry. A hooks value
    // that is a list, or a Stop value that is an object, counts as not installed even with an own
    // command inside.
    const std::pair<std::string, bool> cases[] = {
        {R"({"hooks":{"Stop":[{"hooks":[{"command":"\"/h/.bellwick/bin/bellwick-hook\" claude done"}]}]}})",
         true},
        {R"({"hooks":{"Notification":[{"hooks":[{"command":"x"},{"command":"\"/h/.bellwick/bin/bellwick-hook\" claude notification"}]}]}})",
         true},
        {R"({"hooks":{"Other":[{"hooks":[{"command":"\"/h/.bellwick/bin/bellwick-hook\" claude done"}]}]}})",
         false},
        {R"({"hooks":{"Stop":[{"hooks":[{"command":"a bellwick-hook b"}]}]}})", false},
        {R"({"hooks":{"Stop":[{"hooks":[{"command":"~/bin/log-bellwick-hook-calls.sh"}]}]}})",
         false},
        {R"({"hooks":[{"hooks":[{"command":"\"/h/.bellwick/bin/bellwick-hook\" claude done"}]}]})",
         false},
        // Members of other types beside the group are the user's, and count for nothing.
        {R"({"hooks":{"Stop":[{"hooks":[{"command":"\"/h/.bellwick/bin/bellwick-hook\" claude done"}]}, 3]}})",
         true},
        {R"({"hooks":{"Stop":[3, {"hooks":["x", {"command":"\"/h/.bellwick/bin/bellwick-hook\" claude done"}]}]}})",
         true},
        {R"({"hooks":{"Stop":{"hooks":[{"command":"\"/h/.bellwick/bin/bellwick-hook\" claude done"}]}}})",
         false},
    };
    for (const auto& [bytes, expected] : cases) {
        home.write(settings, bytes);
        EXPECT_EQ(installer.isInstalled(), expected) << bytes;
    }
}

TEST_F(ClaudeCodeHooksTest, SnippetShowsTheGroupsInstallAdds) {
    auto snippet = installer.hooksSnippet();
    EXPECT_EQ(
        json::parse(snippet),
        json({{"hooks", {{"Stop", {own("done")}}, {"Notification", {own("notification")}}}}}));
    // Key order is lost in parsing, so it is checked on the text: alphabetical at both levels.
    EXPECT_LT(snippet.find("Notification"), snippet.find("Stop"));
    EXPECT_LT(snippet.find("\"command\""), snippet.find("\"type\""));
    EXPECT_NE(snippet.find('\n'), std::string::npos) << "pretty-printed";
}

TEST(ClaudeHookCommand, OrdinaryPathsAreQuotedAsIs) {
    EXPECT_EQ(
        AgentHookFile::command(agent("claude"), "/home/ann/.bellwick/bin/bellwick-hook", "done"),
        "\"/home/ann/.bellwick/bin/bellwick-hook\" claude done");
    // Without the quotes a shell would split this path at the space and try to run /home/a.
    EXPECT_EQ(AgentHookFile::command(agent("claude"), "/home/a b/.bellwick/bin/bellwick-hook",
                                     "notification"),
              "\"/home/a b/.bellwick/bin/bellwick-hook\" claude notification");
    // Inside double quotes a POSIX shell still gives meaning to the double quote, dollar sign,
    // backtick and backslash, so each gets a backslash in front: b$c becomes b\$c. The C++ literal
    // doubles the backslashes once more.
    EXPECT_EQ(AgentHookFile::command(agent("claude"), "/h/a\"b$c`d\\e/bellwick-hook", "done"),
              "\"/h/a\\\"b\\$c\\`d\\\\e/bellwick-hook\" claude done");
}

}  // namespace
}  // namespace bellwick::test
