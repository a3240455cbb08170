// How the launch-time syncs treat the agents' files on disk: written only when something
// changes, in the user's key order and number spelling, through the user's symlinks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "TestStore.h"
#include "agents/AdoptingHooksFileInstaller.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// One agent's launch step on a temp HOME: Claude's install, Codex's sync.
struct Launch {
    AgentTestHome home;
    TestStore settings;
    HooksFileInstaller claude{agent("claude"), {home.locations, home.files}};
    AdoptingHooksFileInstaller codex{agent("codex"), {home.locations, home.files}};

    std::string tool() const { return home.home(".bellwick/bin/bellwick-hook").string(); }
};

struct Agent {
    const char* name;
    const char* file;
    const char* word;  // the agent word of an own entry already in the file
    std::function<HookResult(Launch&)> launch;
};

const Agent agents[] = {
    {"claude", ".claude/settings.json", "claude", [](Launch& l) { return l.claude.install(); }},
    {"codex", ".codex/hooks.json", "claude",
     [](Launch& l) { return l.codex.syncWithSettings(l.settings.store); }},
};

// A user's file in their own layout: keys out of order, numbers spelt their way. The Codex one
// holds an own entry imported from Claude Code, which keeps the Codex agent on.
std::string usersFile(const Launch& launch, const Agent& agent) {
    return std::string(R"({"model": "opus", "hooks": {"Stop": [
  {"hooks": [{"type": "command", "command": "notify-send done"},
             {"type": "command", "command": "\")") +
           launch.tool() + "\\\" " + agent.word + R"( done"}]}]},
  "cleanupPeriodDays": 30, "ratio": 1.50, "limit": 1e3, "tiny": -0.0,
  "env": {"Z_LAST": "1", "A_FIRST": "2"}})";
}

TEST(AgentFileWrites, LaunchingTwiceWritesOnceAndKeepsTheUsersOriginalInTheBackup) {
    for (const auto& agent : agents) {
        SCOPED_TRACE(agent.name);
        Launch launch;
        const auto original = usersFile(launch, agent);
        const auto path = launch.home.write(agent.file, original);
        auto backup = path;
        backup += ".bellwick.bak";

        ASSERT_EQ(agent.launch(launch), std::nullopt);
        const auto written = readText(path);
        ASSERT_NE(written, original);
        EXPECT_EQ(readText(backup), original);
        auto at = [&](const char* text) { return written.find(text); };
        EXPECT_LT(at("\"model\""), at("\"hooks\""));
        EXPECT_LT(at("\"hooks\""), at("\"cleanupPeriodDays\""));
        EXPECT_LT(at("\"cleanupPeriodDays\""), at("\"ratio\""));
        EXPECT_LT(at("\"limit\""), at("\"env\""));
        EXPECT_LT(at("\"Z_LAST\""), at("\"A_FIRST\""));
        for (const char* number : {": 1.50", ": 1e3", ": -0.0", ": 30"})
            EXPECT_NE(written.find(number), std::string::npos) << number;
        EXPECT_NE(at("notify-send done"), std::string::npos) << "the user's entry stays";

        const auto inode = inodeOf(path);
        ASSERT_EQ(agent.launch(launch), std::nullopt);
        EXPECT_EQ(inodeOf(path), inode) << "the second launch leaves the file alone";
        EXPECT_EQ(readText(path), written);
        EXPECT_EQ(readText(backup), original);
    }
}

TEST(AgentFileWrites, AFileThatAlreadyHoldsTheEntriesIsNotRewritten) {
    for (const auto& agent : agents) {
        SCOPED_TRACE(agent.name);
        Launch launch;
        const bool codex = std::string(agent.name) == "codex";
        const char* words[2][2] = {{"done", "notification"}, {"done", "needs_you"}};
        const char* events[2][2] = {{"Stop", "Notification"}, {"Stop", "PermissionRequest"}};
        // As an earlier version wrote it: keys sorted, "command" before "type".
        nlohmann::json hooks;
        for (int i = 0; i < 2; ++i)
            hooks[events[codex][i]] = {
                {{"hooks",
                  {{{"command", "\"" + launch.tool() + "\" " + agent.name + " " + words[codex][i]},
                    {"type", "command"}}}}}};
        const auto original = nlohmann::json{{"hooks", hooks}, {"a", 1}}.dump(3);
        const auto path = launch.home.write(agent.file, original);
        const auto inode = inodeOf(path);
        launch.settings.store.codexAgentEnabled = true;

        ASSERT_EQ(agent.launch(launch), std::nullopt);
        EXPECT_EQ(inodeOf(path), inode);
        EXPECT_EQ(readText(path), original);
        EXPECT_FALSE(fs::exists(path.string() + ".bellwick.bak"));
    }
}

TEST(AgentFileWrites, ASymlinkedFileIsWrittenThroughTheLink) {
    struct Case {
        const char* name;
        std::optional<std::string> target;  // none: the link dangles
        bool relative;
    };
    const Case cases[] = {
        {"dangling, relative", std::nullopt, true},
        {"dangling, absolute", std::nullopt, false},
        {"to an existing file", std::string(R"({"model": "opus"})"), true},
    };
    for (const auto& agent : agents) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(agent.name) + ", " + c.name);
            Launch launch;
            fs::create_directories(launch.home.home("dotfiles"));
            const auto target = launch.home.home("dotfiles/agent.json");
            if (c.target) launch.home.write("dotfiles/agent.json", *c.target);
            const auto link = launch.home.home(agent.file);
            fs::create_directories(link.parent_path());
            const fs::path pointsAt = c.relative ? fs::path("../dotfiles/agent.json") : target;
            fs::create_symlink(pointsAt, link);

            // Codex's sync writes only for an agent that is on; a missing file switches it
            // off, so Codex is installed the way its switch does it.
            ASSERT_EQ(std::string(agent.name) == "codex" ? launch.codex.install()
                                                         : launch.claude.install(),
                      std::nullopt);
            ASSERT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(fs::read_symlink(link), pointsAt);
            const auto document = nlohmann::json::parse(readText(target));
            EXPECT_TRUE(document.contains("hooks"));
            EXPECT_EQ(document.contains("model"), c.target.has_value());
            auto backup = link;
            backup += ".bellwick.bak";
            EXPECT_EQ(fs::exists(backup), c.target.has_value());
            if (c.target) {
                EXPECT_EQ(readText(backup), *c.target);
            }
        }
    }
}

}  // namespace
}  // namespace bellwick::test
