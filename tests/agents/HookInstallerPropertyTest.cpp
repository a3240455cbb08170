// Random configuration files through every agent's installer, on a temp HOME, against an
// independent model of what must survive: the user's content in its order, only Bellwick's
// entries touched, twice the same as once, unreadable files never replaced, links kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "AgentTestHome.h"
#include "RandomHookFiles.h"
#include "agents/AgentInstallers.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/OwnHooksFileInstaller.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Every agent's installer, as the application makes them.
struct Installers {
    explicit Installers(AgentTestHome& home) : home(home) {}
    AgentTestHome& home;
    ScriptedFiles files;
    AgentInstallers agents{agentTable(), AgentPorts{home.locations, files}};
};

// One hooked event of an agent that keeps its hooks in a shared settings file.
struct OwnHook {
    const char* event;
    const char* word;
    const char* matcher = nullptr;
    const char* name = nullptr;
    int timeout = 0;
};

struct Agent {
    const char* name;
    const char* file;            // below the home
    std::vector<OwnHook> hooks;  // none: a file of Bellwick's own
    bool removesEverywhere;      // own groups under the other events too
    std::string (*ownFile)(const fs::path& tool);
    HookResult install(Installers& i) const { return i.agents[agent(name)].install(); }
    HookResult uninstall(Installers& i) const { return i.agents[agent(name)].uninstall(); }
};

const Agent agents[] = {
    {"claude",
     ".claude/settings.json",
     {{"Stop", "done"}, {"Notification", "notification"}},
     false,
     nullptr},
    {"codex",
     ".codex/hooks.json",
     {{"Stop", "done"}, {"PermissionRequest", "needs_you"}},
     true,
     nullptr},
    {"gemini",
     ".gemini/settings.json",
     {{"AfterAgent", "done", "*", "bellwick-done", 5000},
      {"Notification", "notification", "*", "bellwick-needs-you", 5000}},
     false,
     nullptr},
    {"qwen",
     ".qwen/settings.json",
     {{"Stop", "done"}, {"Notification", "notification", "permission_prompt"}},
     false,
     nullptr},
    {"copilot",
     ".copilot/hooks/bellwick.json",
     {},
     false,
     [](const fs::path& tool) {
         return OwnHooksFileInstaller::fileContents(agent("copilot"), tool);
     }},
    {"opencode",
     ".config/opencode/plugins/bellwick.js",
     {},
     false,
     &OpenCodePluginInstaller::pluginSource},
};

// The own group of one hooked event, in the agent's shape.
json ownGroup(const Agent& agent, const OwnHook& hook, const std::string& tool) {
    json entry = json::object();
    if (hook.name) entry["name"] = hook.name;
    entry["type"] = "command";
    entry["command"] = "\"" + tool + "\" " + agent.name + " " + hook.word;
    if (hook.timeout) entry["timeout"] = hook.timeout;
    json group = json::object();
    if (hook.matcher) group["matcher"] = hook.matcher;
    group["hooks"] = json::array({entry});
    return group;
}

std::set<std::string> ownEvents(const Agent& agent) {
    std::set<std::string> events;
    for (const auto& hook : agent.hooks) events.insert(hook.event);
    return events;
}

void checkInstalled(const json& original, const json& installed, const Agent& agent,
                    const std::string& tool) {
    json expectedOthers = original;
    expectedOthers.erase("hooks");
    json gotOthers = installed;
    gotOthers.erase("hooks");
    ASSERT_EQ(gotOthers, expectedOthers) << "other top-level keys survive";

    const json before = hooksOf(original);
    const json& after = installed.at("hooks");
    for (const auto& hook : agent.hooks) {
        json expected = before.contains(hook.event) && listOfObjects(before[hook.event])
                            ? foreign(before[hook.event])
                            : json::array();
        expected.push_back(ownGroup(agent, hook, tool));
        ASSERT_EQ(after.at(hook.event), expected)
            << hook.event << ": foreign groups in order, own last";
    }
    const auto events = ownEvents(agent);
    for (auto& [event, value] : before.items()) {
        if (events.count(event)) continue;
        if (agent.removesEverywhere && listOfObjects(value) && foreign(value) != value) {
            auto kept = foreign(value);
            if (kept.empty())
                ASSERT_FALSE(after.contains(event)) << event;
            else
                ASSERT_EQ(after.at(event), kept) << event;
        } else {
            ASSERT_EQ(after.at(event), value) << event << " untouched";
        }
    }
}

struct Stamp {
    ino_t inode = 0;
    long long mtime = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// One round's agent file on the temp HOME: maybe kept as a link into a dotfiles folder, the
// target there or not yet.
class Round {
  public:
    Round(AgentTestHome& home, const Agent& agent, HookFileGenerator& gen)
        : path_(home.home(agent.file)) {
        fs::remove_all(path_.parent_path());
        fs::remove_all(home.home("dotfiles"));
        fs::create_directories(path_.parent_path());
        if (gen.chance(0.2)) {
            fs::create_directories(home.home("dotfiles"));
            target_ = home.home("dotfiles/agent");
            pointsAt_ = gen.chance(0.5) ? target_ : fs::relative(target_, path_.parent_path());
            fs::create_symlink(pointsAt_, path_);
        }
    }

    const fs::path& path() const { return path_; }
    fs::path backup() const { return path_.string() + ".bellwick.bak"; }
    bool linked() const { return !target_.empty(); }
    const fs::path& target() const { return target_; }

    // Through the link, if there is one.
    void write(const std::string& bytes) const {
        std::ofstream(linked() ? target_ : path_, std::ios::binary) << bytes;
    }
    std::string read() const { return readText(path_); }

    void expectLinkKept() const {
        if (!linked()) return;
        ASSERT_TRUE(fs::is_symlink(path_)) << "the link stays a link";
        EXPECT_EQ(fs::read_symlink(path_), pointsAt_);
    }

  private:
    fs::path path_;
    fs::path target_;
    fs::path pointsAt_;
};

void settingsFileRound(Installers& installers, const Agent& agent, HookFileGenerator& gen,
                       const Round& round, const std::string& tool) {
    auto& files = installers.files;
    const bool missing = gen.chance(0.1);
    const json original = missing ? json::object() : gen.document();
    std::string bytes = gen.chance(0.5) ? original.dump() : original.dump(gen.below(5));

    const int kind = missing ? 12 : gen.below(12);
    if (kind < 3) {
        // Unreadable, not JSON, or JSON but not an object: never changed.
        if (kind == 0) files.unreadable = round.path();
        if (kind == 1) bytes = bytes.substr(0, 1 + gen.below(int(bytes.size()) - 1));
        if (kind == 2) bytes = json::array({original}).dump();
        round.write(bytes);
        files.writes.clear();
        EXPECT_TRUE(agent.install(installers).has_value());
        EXPECT_TRUE(agent.uninstall(installers).has_value());
        files.unreadable.reset();
        EXPECT_EQ(round.read(), bytes);
        EXPECT_TRUE(files.writes.empty());
        round.expectLinkKept();
        return;
    }

    if (!missing) round.write(bytes);
    ASSERT_EQ(agent.install(installers), std::nullopt);
    round.expectLinkKept();
    const auto once = round.read();
    checkInstalled(original, json::parse(once), agent, tool);
    const bool changed = !missing && once != bytes;
    EXPECT_EQ(fs::exists(round.backup()), changed) << "a backup only before a change";
    if (changed) {
        EXPECT_EQ(readText(round.backup()), bytes);
    }

    files.writes.clear();
    const auto stamp = stampOf(round.path());
    ASSERT_EQ(agent.install(installers), std::nullopt);
    ASSERT_TRUE(files.writes.empty()) << "the second install changes nothing, so writes nothing";
    ASSERT_EQ(stampOf(round.path()), stamp);
    ASSERT_EQ(round.read(), once);

    ASSERT_EQ(agent.uninstall(installers), std::nullopt);
    round.expectLinkKept();
    ASSERT_EQ(json::parse(round.read()),
              foreignContent(original, ownEvents(agent), agent.removesEverywhere));
}

// A file of Bellwick's own: what may already be at its place, and the user's files beside it.
void ownFileRound(Installers& installers, const Agent& agent, HookFileGenerator& gen,
                  const Round& round, const std::string& tool) {
    auto& files = installers.files;
    const auto ours = agent.ownFile(tool);
    const auto folder = round.path().parent_path();

    std::map<fs::path, std::string> neighbours;
    static const char* names[] = {"mine.json", "notify.js", "bellwick.ts", "bellwick.json~",
                                  "hooks.json"};
    for (int i = gen.below(3); i > 0; --i) {
        const auto path = folder / gen.pick(names);
        if (path == round.path()) continue;
        // A user's own file may call the tool too, or be an edited copy of ours.
        neighbours[path] = gen.chance(0.3) ? ours + gen.text() : gen.text();
        std::ofstream(path, std::ios::binary) << neighbours[path];
    }
    auto expectNeighboursKept = [&] {
        for (const auto& [path, bytes] : neighbours)
            EXPECT_EQ(readText(path), bytes) << path << ", the user's, untouched";
    };

    std::optional<std::string> before;
    const int kind = gen.below(10);
    switch (kind) {
        case 0:
        case 1:
        case 2:
            break;  // missing
        case 3:
            before = ours;
            break;
        case 4:  // written by an earlier install for another home folder
            before = agent.ownFile("/old home/.bellwick/bin/bellwick-hook");
            break;
        case 5:  // ours, with an edit of the user's
            before = ours + gen.text() + " \"/usr/bin/notify-send\"";
            break;
        default:  // a user's file of that name, or unreadable
            before = gen.text();
            break;
    }
    if (before) round.write(*before);
    const bool runsTheTool = before && before->find("bellwick-hook") != std::string::npos;

    if (kind == 9) {
        files.unreadable = round.path();
        files.writes.clear();
        EXPECT_TRUE(agent.install(installers).has_value());
        EXPECT_TRUE(agent.uninstall(installers).has_value());
        files.unreadable.reset();
        EXPECT_EQ(round.read(), *before) << "never replaced";
        EXPECT_TRUE(files.writes.empty());
        EXPECT_FALSE(fs::exists(round.backup()));
        round.expectLinkKept();
        expectNeighboursKept();
        return;
    }

    if (gen.chance(0.3)) {
        // Switched off before any install: only a file that runs the tool goes, and one that
        // holds more than Bellwick writes is kept as the backup.
        ASSERT_EQ(agent.uninstall(installers), std::nullopt);
        // A dangling link is the user's dotfiles waiting to be filled: it stays.
        const bool stays = before ? !runsTheTool : round.linked();
        EXPECT_EQ(fs::exists(fs::symlink_status(round.path())), stays);
        if (before && !runsTheTool) {
            EXPECT_EQ(round.read(), *before);
        }
        const bool changed = runsTheTool && *before != ours;
        EXPECT_EQ(fs::exists(round.backup()), changed);
        if (changed) {
            EXPECT_EQ(readText(round.backup()), *before) << "a changed file is backed up";
        }
        if (round.linked() && before) {
            EXPECT_EQ(readText(round.target()), *before);
        }
        expectNeighboursKept();
        return;
    }

    ASSERT_EQ(agent.install(installers), std::nullopt);
    round.expectLinkKept();
    EXPECT_EQ(round.read(), ours);
    const bool replaced = before && *before != ours;
    EXPECT_EQ(fs::exists(round.backup()), replaced);
    if (replaced) {
        EXPECT_EQ(readText(round.backup()), *before);
    }

    files.writes.clear();
    const auto stamp = stampOf(round.path());
    ASSERT_EQ(agent.install(installers), std::nullopt);
    EXPECT_TRUE(files.writes.empty()) << "twice is once";
    EXPECT_EQ(stampOf(round.path()), stamp);

    const auto backup = fs::exists(round.backup()) ? readText(round.backup()) : std::string();
    ASSERT_EQ(agent.uninstall(installers), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(round.path())));
    // A linked file's target is the user's dotfiles' business: only the link goes.
    if (round.linked()) {
        EXPECT_EQ(readText(round.target()), ours);
    }
    EXPECT_EQ(fs::exists(round.backup()) ? readText(round.backup()) : std::string(), backup);
    expectNeighboursKept();
}

TEST(HookInstallerProperty, RandomFilesKeepForeignContentThroughInstallAndUninstall) {
    // Thousands of atomic writes: on a memory file system their syncs cost nothing.
    const fs::path shm = "/dev/shm";
    AgentTestHome home("home", fs::is_directory(shm) ? shm : fs::temp_directory_path());
    Installers installers(home);
    const auto tool = home.home(".bellwick/bin/bellwick-hook").string();
    HookFileGenerator gen(20261220);
    constexpr int agentCount = int(std::size(agents));
    for (int n = 0; n < 300 * agentCount; ++n) {
        const Agent& agent = agents[n % agentCount];
        SCOPED_TRACE(std::string(agent.name) + ", round " + std::to_string(n));
        const Round round(home, agent, gen);
        if (agent.ownFile)
            ownFileRound(installers, agent, gen, round, tool);
        else
            settingsFileRound(installers, agent, gen, round, tool);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace bellwick::test
