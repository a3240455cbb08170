// Gemini CLI's and Qwen Code's settings files, on temp HOMEs: only Bellwick's entries change.
#include "agents/HooksFileInstaller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AgentTestHome.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One row of the parameterized tests. hooks is a function because the tool's path is known only
// once a test has its temporary home; lambdas without captures convert to that plain pointer.
struct Agent {
    const char* name;
    const char* file;
    const char* agent;  // the row
    // The hooks object install() writes into an empty file, for a tool path in quotes.
    json (*hooks)(const std::string& tool);
    const char* invalidText;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in a failure instead of
// the struct's raw bytes.
void PrintTo(const Agent& agent, std::ostream* out) { *out << agent.name; }

const Agent agents[] = {
    {"Gemini", ".gemini/settings.json", "gemini",
     [](const std::string& tool) {
         auto entry = [&](const char* name, const char* word) {
             return json{{"name", name},
                         {"type", "command"},
                         {"command", tool + " gemini " + word},
                         {"timeout", 5000}};
         };
         // The extra pair of braces around each group makes it a one-element array. With one pair
         // fewer, nlohmann::json would read the matcher and hooks pairs as a single object under
         // the event.
         return json{
             {"AfterAgent", {{{"matcher", "*"}, {"hooks", {entry("bellwick-done", "done")}}}}},
             {"Notification",
              {{{"matcher", "*"}, {"hooks", {entry("bellwick-needs-you", "notification")}}}}}};
     },
     "Your ~/.gemini/settings.json isn't valid JSON. Open it, fix the syntax error, then try "
     "again."},
    {"Qwen", ".qwen/settings.json", "qwen",
     [](const std::string& tool) {
         // Unlike the Gemini row, these entries have no name and no timeout, and the Stop group
         // has no matcher. The comparison is exact, so an extra key from the installer fails the
         // test.
         return json{
             {"Stop", {{{"hooks", {{{"type", "command"}, {"command", tool + " qwen done"}}}}}}},
             {"Notification",
              {{{"matcher", "permission_prompt"},
                {"hooks", {{{"type", "command"}, {"command", tool + " qwen notification"}}}}}}}};
     },
     "Your ~/.qwen/settings.json isn't valid JSON. Open it, fix the syntax error, then try "
     "again."},
};

class SettingsFileHooksTest : public ::testing::TestWithParam<Agent> {
  protected:
    std::string tool() const {
        return "\"" + home.home(".bellwick/bin/bellwick-hook").string() + "\"";
    }
    fs::path file() const { return home.home(GetParam().file); }
    json document() const { return json::parse(readText(file())); }

    AgentTestHome home;
    // Built from home's locations and files, so home has to stay declared above it: members are
    // built in order and destroyed in reverse.
    HooksFileInstaller installer{agent(GetParam().agent), {home.locations, home.files}};
};

// Walks one file through install, a second install and uninstall. Each stage builds on the file
// the one before left, so the order of the blocks matters.
TEST_P(SettingsFileHooksTest, InstallAddsOnlyOwnEntriesOnceAndRemovalTakesOnlyThem) {
    const json user = {{"hooks", {{"type", "command"}, {"command", "notify-send hi"}}}};
    const json before = {{"security", {{"auth", {{"selectedType", "gemini-api-key"}}}}},
                         {"hooks", {{"Notification", {user}}, {"BeforeTool", {user}}}}};
    home.write(GetParam().file, before.dump());
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_EQ(installer.filePath(), file());
    // The backup holds the document from before the install. Both sides are compared as parsed
    // JSON, so spacing does not count.
    EXPECT_EQ(json::parse(readText(home.home(std::string(GetParam().file) + ".bellwick.bak"))),
              before);
    auto expected = GetParam().hooks(tool());
    json after = document();
    EXPECT_EQ(after["security"], before["security"]);
    EXPECT_EQ(after["hooks"]["BeforeTool"], json::array({user}));
    for (const auto& [event, groups] : expected.items()) {
        // Notification already has the user's group, so Bellwick's must come second: [user, own].
        // The other event, AfterAgent or Stop, did not exist before and holds just the own group.
        json want = event == "Notification" ? json::array({user}) : json::array();
        want.push_back(groups[0]);
        EXPECT_EQ(after["hooks"][event], want) << event;
    }
    EXPECT_TRUE(installer.isInstalled());
    // The snippet shows Bellwick's hooks alone, without the user's groups that the file also
    // holds.
    EXPECT_EQ(json::parse(installer.hooksSnippet()), (json{{"hooks", expected}}));

    // Kept as raw text, so the second install must leave the very same bytes, not merely an equal
    // document.
    const auto written = readText(file());
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_EQ(readText(file()), written) << "twice is once";

    ASSERT_EQ(installer.uninstall(), std::nullopt);
    // before has no AfterAgent or Stop key, so equality also proves that an event emptied by the
    // removal is dropped and not left as an empty array.
    EXPECT_EQ(document(), before);
    EXPECT_FALSE(installer.isInstalled());
}

TEST_P(SettingsFileHooksTest, AFileThatIsNotJsonIsNeverReplaced) {
    home.write(GetParam().file, "{ not json");
    const auto error = installer.install();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description(), GetParam().invalidText);
    EXPECT_EQ(readText(file()), "{ not json");
    // Removal has to report the unreadable file too. Success here would claim that the hooks are
    // gone when nobody could look.
    EXPECT_TRUE(installer.uninstall().has_value());
    EXPECT_FALSE(installer.isInstalled());
    EXPECT_EQ(readText(file()), "{ not json");
}

TEST_P(SettingsFileHooksTest, NoFolderAtAllIsCreated) {
    // Nothing was written to the home first, so install() has to make the agent's folder as well
    // as the file.
    ASSERT_EQ(installer.install(), std::nullopt);
    EXPECT_EQ(document(), (json{{"hooks", GetParam().hooks(tool())}}));
    EXPECT_EQ(installer.uninstall(), std::nullopt);
    // The emptied hooks key goes too, but the file stays behind as an empty object.
    EXPECT_EQ(document(), json::object());
}

// GoogleTest allows only letters, digits and underscores in these suffixes, and they must be
// unique. The first row gives names that end in /Gemini.
INSTANTIATE_TEST_SUITE_P(Agents, SettingsFileHooksTest, ::testing::ValuesIn(agents),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bellwick::test
