// Factory Droid's ~/.factory/hooks.json, on temp HOMEs: the file is the event map itself; while
// it is missing Droid reads hooks/hooks.json; and each of its events' lists replaces the list of
// that event in the "hooks" of settings.json, which is only read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "agents/AgentInstallers.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class DroidHooksTest : public ::testing::Test {
  protected:
    std::string command(const char* word) const {
        return "\"" + home.home(".bellwick/bin/bellwick-hook").string() + "\" droid " + word;
    }
    json own(const char* word) const {
        return {{"hooks", {{{"type", "command"}, {"command", command(word)}}}}};
    }
    json read(const char* file) const { return json::parse(readText(home.home(file))); }

    AgentTestHome home;
    ScriptedFiles files;
    std::unique_ptr<AgentInstaller> installer =
        makeInstaller(agent("droid"), {home.locations, files});
};

const char* const hooksFile = ".factory/hooks.json";
const char* const olderFile = ".factory/hooks/hooks.json";
const char* const settingsFile = ".factory/settings.json";

// A group of the user's in Droid's shape.
json mine(const char* command) {
    return {{"matcher", ""}, {"hooks", {{{"type", "command"}, {"command", command}}}}};
}

TEST_F(DroidHooksTest, WritesTheEventMapItselfAndTakesItAwayAgain) {
    EXPECT_FALSE(installer->isInstalled());
    ASSERT_EQ(installer->install(), std::nullopt);
    const json written = read(hooksFile);
    EXPECT_EQ(written, json({{"Stop", {own("done")}}, {"Notification", {own("notification")}}}));
    EXPECT_EQ(json::parse(installer->hooksSnippet()), written) << "what is shown is the file";
    EXPECT_TRUE(installer->isInstalled());
    EXPECT_FALSE(fs::exists(home.home(settingsFile))) << "settings.json is only read";

    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_EQ(read(hooksFile), json::object());
    EXPECT_FALSE(installer->isInstalled());
}

TEST_F(DroidHooksTest, KeepsTheUsersHooksAndKeysWhereverTheyAre) {
    const json user = {{"showHookOutput", true},
                       {"hooks", "an old mistake, which Droid ignores"},
                       {"Stop", {mine("say stopped")}},
                       {"PreToolUse", {mine("check.sh")}}};
    home.write(hooksFile, user.dump(2));
    ASSERT_EQ(installer->install(), std::nullopt);
    json expected = user;
    expected["Stop"].push_back(own("done"));
    expected["Notification"] = {own("notification")};
    EXPECT_EQ(read(hooksFile), expected);
    EXPECT_EQ(json::parse(readText(home.home(".factory/hooks.json.bellwick.bak"))), user);

    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_EQ(read(hooksFile), user);
}

// Per event, the list in hooks.json is the one Droid runs: the user's list for that event in
// settings.json comes along into it, and goes again when it is all that is left.
TEST_F(DroidHooksTest, CarriesTheUsersHooksOfAHookedEventOverFromSettings) {
    const struct {
        const char* name;
        std::string settings;  // settings.json
        bool carried;          // Droid runs its hooks, so they come along
    } cases[] = {
        {"plain",
         R"({"model": "x", "hooks": {"Notification": [)" + mine("notify.sh").dump() +
             R"(], "SessionEnd": [)" + mine("bye.sh").dump() + "]}}",
         true},
        {"with comments, as Droid allows",
         "// mine\n{\"hooks\": {/* the one */ \"Notification\": [" + mine("notify.sh").dump() +
             "]}}",
         true},
        {"refused by Droid as a whole",
         R"({"hooks": {"Notification": [)" + mine("notify.sh").dump() +
             R"(], "Stop": [{"hooks": [{"type": "prompt", "prompt": "x"}]}]}})",
         false},
        {"a flag of the wrong type",
         R"({"hooks": {"hooksDisabled": "no", "Notification": [)" + mine("notify.sh").dump() +
             "]}}",
         false},
        {"not JSON", R"({"hooks": {"Notification": [)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.home(".factory"));
        home.write(settingsFile, c.settings);
        ASSERT_EQ(installer->install(), std::nullopt);
        json notification = json::array();
        if (c.carried) notification.push_back(mine("notify.sh"));
        notification.push_back(own("notification"));
        EXPECT_EQ(read(hooksFile), json({{"Stop", {own("done")}}, {"Notification", notification}}))
            << "only hooked events come along";
        EXPECT_EQ(readText(home.home(settingsFile)), c.settings);

        ASSERT_EQ(installer->uninstall(), std::nullopt);
        EXPECT_EQ(read(hooksFile), json::object()) << "settings.json's list counts again";
        EXPECT_EQ(readText(home.home(settingsFile)), c.settings);
        EXPECT_FALSE(fs::exists(home.home(".factory/settings.json.bellwick.bak")));
    }
}

// A list that differs from settings.json's by the time Bellwick's entry goes is the user's: it
// stays in hooks.json.
TEST_F(DroidHooksTest, AListTheUserChangedAfterItCameAlongStays) {
    home.write(settingsFile, json({{"hooks", {{"Notification", {mine("notify.sh")}}}}}).dump());
    ASSERT_EQ(installer->install(), std::nullopt);
    auto map = read(hooksFile);
    map["Notification"].push_back(mine("also.sh"));
    home.write(hooksFile, map.dump());
    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_EQ(read(hooksFile)["Notification"], json({mine("notify.sh"), mine("also.sh")}));
}

TEST_F(DroidHooksTest, WhileHooksJsonIsMissingTheOlderFileIsTheOneEdited) {
    const json user = {{"Stop", {mine("say stopped")}}};
    home.write(olderFile, user.dump());
    ASSERT_EQ(installer->install(), std::nullopt);
    EXPECT_FALSE(fs::exists(home.home(hooksFile))) << "it would hide every hook of the older one";
    json expected = user;
    expected["Stop"].push_back(own("done"));
    expected["Notification"] = {own("notification")};
    EXPECT_EQ(read(olderFile), expected);
    EXPECT_EQ(json::parse(readText(home.home(".factory/hooks/hooks.json.bellwick.bak"))), user);
    EXPECT_TRUE(installer->isInstalled());
    ASSERT_EQ(installer->uninstall(), std::nullopt);
    EXPECT_EQ(read(olderFile), user);

    // Not JSON: left alone, and the alert names the file Droid reads.
    home.write(olderFile, "{ \"Stop\": ");
    const auto error = installer->install();
    ASSERT_TRUE(error && error->invalidFile());
    EXPECT_EQ(error->description(),
              "Your ~/.factory/hooks/hooks.json isn't valid JSON. Open it, fix the syntax error, "
              "then try again.");
    EXPECT_EQ(readText(home.home(olderFile)), "{ \"Stop\": ");
    EXPECT_FALSE(fs::exists(home.home(hooksFile)));

    // Once hooks.json is there, Droid reads only that one.
    home.write(hooksFile, "{}");
    ASSERT_EQ(installer->install(), std::nullopt);
    EXPECT_TRUE(read(hooksFile).contains("Notification"));
    EXPECT_EQ(readText(home.home(olderFile)), "{ \"Stop\": ");
}

TEST_F(DroidHooksTest, AHooksFileThatCannotBeUnderstoodIsLeftAlone) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        // Droid allows comments here too, but they would not survive a rewrite.
        {"with a comment", "// mine\n{}"},
        {"not an object", "[]"},
        {"cut short", "{\"Stop\": ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(hooksFile, c.text);
        files.writes.clear();
        const auto error = installer->install();
        ASSERT_TRUE(error && error->invalidFile());
        EXPECT_EQ(
            error->description(),
            "Your ~/.factory/hooks.json isn't valid JSON. Open it, fix the syntax error, then "
            "try again.");
        EXPECT_TRUE(installer->uninstall().has_value());
        EXPECT_TRUE(installer->presence().error.has_value());
        EXPECT_EQ(readText(home.home(hooksFile)), c.text);
        EXPECT_TRUE(files.writes.empty());
    }
}

}  // namespace
}  // namespace bellwick::test
