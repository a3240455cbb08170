// Random configuration files through both installers, against an independent model of what
// must survive.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "AgentTestHome.h"
#include "TestStore.h"
#include "agents/ClaudeHookInstaller.h"
#include "agents/CodexHookInstaller.h"

namespace bellwick::test {
namespace {

// In the order of its keys, as the installers keep it.
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Files in memory: fast enough for thousands of rounds, and it sees every write.
class MemoryFiles final : public Files {
  public:
    FileRead read(const fs::path& path) const override {
        if (unreadable.count(path))
            return {FileRead::Status::unreadable,
                    {},
                    std::make_error_code(std::errc::permission_denied)};
        auto it = contents.find(path);
        if (it == contents.end()) return {FileRead::Status::missing, {}, {}};
        return {FileRead::Status::ok, it->second, {}};
    }
    std::error_code writeAtomically(const fs::path& path, std::string_view bytes,
                                    unsigned) override {
        contents[path] = std::string(bytes);
        ++writes;
        return {};
    }
    std::map<fs::path, std::string> contents;
    int writes = 0;
    std::set<fs::path> unreadable;
};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    std::string text() {
        static const char* pieces[] = {"say", " ",     "done",     "✓",         "ünï",
                                       "🎵",   "\"q\"", "\\",       "/usr/bin/", "$HOME",
                                       "\n",  "日本",  "bellwick", "-hook"};
        std::string s;
        for (int i = below(4); i >= 0; --i) s += pieces[below(14)];
        if (s.find("bellwick-hook") != std::string::npos) s = "safe";
        return s;
    }

    json value(int depth) {
        switch (below(depth > 0 ? 8 : 6)) {
            case 0:
                return nullptr;
            case 1:
                return chance(0.5);
            case 2:
                return below(2000) - 1000;
            case 3:
                return below(1000) / 7.0;
            case 4:
                return text();
            case 5:
                return json::array();
            case 6: {
                json a = json::array();
                for (int i = below(3); i > 0; --i) a.push_back(value(depth - 1));
                return a;
            }
            default: {
                json o = json::object();
                for (int i = below(3); i > 0; --i) o[text()] = value(depth - 1);
                return o;
            }
        }
    }

    // Own entries as the installers write them, from any home folder; and user commands that
    // only look like them.
    static constexpr const char* ownCommands[] = {
        "\"/x/.bellwick/bin/bellwick-hook\" claude done",
        "\"/home/a b/.bellwick/bin/bellwick-hook\" claude notification",
        "\"/h/q\\\"x/.bellwick/bin/bellwick-hook\" codex needs_you",
        "\"/h/\\$d/.bellwick/bin/bellwick-hook\" codex done",
    };
    static constexpr const char* lookAlikes[] = {
        "~/bin/log-bellwick-hook-calls.sh",
        "\"/x/.bellwick/bin/bellwick-hook\" claude needs_you",
        "/x/.bellwick/bin/bellwick-hook claude done",
        "\"/x/.bellwick/bin/bellwick-hook\" claude done && say hi",
        "\"/h/$d/.bellwick/bin/bellwick-hook\" codex done",
    };

    json entry(bool own) {
        json e = {{"type", "command"}};
        e["command"] = own ? ownCommands[below(4)] : chance(0.2) ? lookAlikes[below(5)] : text();
        if (chance(0.3)) e["timeout"] = below(60);
        if (chance(0.1)) e["command"] = below(5);
        return e;
    }

    json group() {
        switch (below(10)) {
            case 0:
                return json::object();
            case 1:
                return {{"hooks", value(1)}};
            case 2:
                return {{"hooks", json::array()}};
            default:
                break;
        }
        const bool own = chance(0.35);
        json g = {{"hooks", json::array()}};
        for (int i = below(3); i > 0; --i) g["hooks"].push_back(entry(false));
        if (own)
            g["hooks"].insert(g["hooks"].begin() + below(int(g["hooks"].size()) + 1), entry(true));
        if (g["hooks"].empty()) g["hooks"].push_back(entry(false));
        if (chance(0.4)) g["matcher"] = chance(0.5) ? "Bash|Edit" : text();
        return g;
    }

    json eventValue() {
        if (chance(0.1)) return value(2);
        json list = json::array();
        for (int i = below(5); i > 0; --i) list.push_back(group());
        if (chance(0.05)) list.push_back(below(3));
        return list;
    }

    json document() {
        json root = json::object();
        for (int i = below(4); i > 0; --i) root[std::string("k") + text()] = value(3);
        if (chance(0.9)) {
            if (chance(0.08)) {
                root["hooks"] = value(2);
            } else {
                static const char* events[] = {"Stop",       "Notification", "PermissionRequest",
                                               "PreToolUse", "SessionStart", "ünïcode"};
                json hooks = json::object();
                for (const char* event : events)
                    if (chance(0.5)) hooks[event] = eventValue();
                root["hooks"] = hooks;
            }
        }
        return root;
    }

  private:
    std::mt19937 rng_;
};

// The model, written apart from the installers.
bool listOfObjects(const json& v) {
    if (!v.is_array()) return false;
    for (auto& e : v)
        if (!e.is_object()) return false;
    return true;
}

bool ownEntry(const json& entry) {
    if (!entry.contains("command") || !entry["command"].is_string()) return false;
    const auto command = entry["command"].get<std::string>();
    for (const char* own : Generator::ownCommands)
        if (command == own) return true;
    return false;
}

// The list without own entries; a group goes only when nothing else was in it.
json foreign(const json& list) {
    json out = json::array();
    for (auto& g : list) {
        if (!g.contains("hooks") || !listOfObjects(g["hooks"])) {
            out.push_back(g);
            continue;
        }
        json kept = json::array();
        for (auto& e : g["hooks"])
            if (!ownEntry(e)) kept.push_back(e);
        if (kept.size() == g["hooks"].size()) {
            out.push_back(g);
        } else if (!kept.empty()) {
            json rest = g;
            rest["hooks"] = kept;
            out.push_back(rest);
        }
    }
    return out;
}

json hooksOf(const json& root) {
    return root.contains("hooks") && root["hooks"].is_object() ? root["hooks"] : json::object();
}

struct Agent {
    std::string file;
    std::map<std::string, std::string> ownEvents;  // event -> word
    bool removesEverywhere;                        // own groups under other events too
    std::string agentWord;
};

// What uninstall() after install() leaves: the original's foreign content.
json foreignContent(const json& original, const Agent& agent) {
    json root = original;
    json hooks = hooksOf(original);
    for (auto it = hooks.begin(); it != hooks.end();) {
        const bool ownEvent = agent.ownEvents.count(it.key()) > 0;
        if (ownEvent && !listOfObjects(*it)) {
            it = hooks.erase(it);
            continue;
        }
        if ((ownEvent || agent.removesEverywhere) && listOfObjects(*it)) {
            *it = foreign(*it);
            if (it->empty()) {
                it = hooks.erase(it);
                continue;
            }
        }
        ++it;
    }
    if (hooks.empty())
        root.erase("hooks");
    else
        root["hooks"] = hooks;
    return root;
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
    for (auto& [event, word] : agent.ownEvents) {
        json expected = before.contains(event) && listOfObjects(before[event])
                            ? foreign(before[event])
                            : json::array();
        expected.push_back({{"hooks",
                             {{{"type", "command"},
                               {"command", "\"" + tool + "\" " + agent.agentWord + " " + word}}}}});
        ASSERT_EQ(after.at(event), expected) << event << ": foreign groups in order, own last";
    }
    for (auto& [event, value] : before.items()) {
        if (agent.ownEvents.count(event)) continue;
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

TEST(HookInstallerProperty, RandomFilesKeepForeignContentThroughInstallAndUninstall) {
    AgentTestHome home;
    TestStore settings;
    MemoryFiles files;
    ClaudeHookInstaller claude(home.locations, files);
    CodexHookInstaller codex(home.locations, files, settings.store);
    const auto tool = home.home(".bellwick/bin/bellwick-hook").string();
    const Agent agents[] = {
        {home.home(".claude/settings.json").string(),
         {{"Stop", "done"}, {"Notification", "notification"}},
         false,
         "claude"},
        {home.home(".codex/hooks.json").string(),
         {{"Stop", "done"}, {"PermissionRequest", "needs_you"}},
         true,
         "codex"},
    };
    auto install = [&](int a) { return a == 0 ? claude.install() : codex.install(); };
    auto uninstall = [&](int a) { return a == 0 ? claude.uninstall() : codex.uninstall(); };

    Generator gen(20261220);
    for (int round = 0; round < 1000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int a = round % 2;
        const Agent& agent = agents[a];
        const json original = gen.document();
        std::string bytes = gen.chance(0.5) ? original.dump() : original.dump(gen.below(5));

        const int kind = gen.below(12);
        if (kind < 3) {
            // Unreadable, not JSON, or JSON but not an object: never changed.
            if (kind == 0) files.unreadable.insert(agent.file);
            if (kind == 1) bytes = bytes.substr(0, 1 + gen.below(int(bytes.size()) - 1));
            if (kind == 2) bytes = json::array({original}).dump();
            files.contents[agent.file] = bytes;
            EXPECT_TRUE(install(a).has_value());
            EXPECT_TRUE(uninstall(a).has_value());
            EXPECT_EQ(files.contents[agent.file], bytes);
            files.unreadable.clear();
            continue;
        }

        files.contents[agent.file] = bytes;
        files.contents.erase(agent.file + ".bellwick.bak");
        ASSERT_EQ(install(a), std::nullopt);
        const auto once = files.contents[agent.file];
        const json installed = json::parse(once);
        checkInstalled(original, installed, agent, tool);
        if (once == bytes)
            EXPECT_FALSE(files.contents.count(agent.file + ".bellwick.bak")) << "nothing written";
        else
            EXPECT_EQ(files.contents[agent.file + ".bellwick.bak"], bytes);

        const int writes = files.writes;
        ASSERT_EQ(install(a), std::nullopt);
        ASSERT_EQ(files.writes, writes) << "the second install changes nothing, so writes nothing";
        ASSERT_EQ(files.contents[agent.file], once);

        ASSERT_EQ(uninstall(a), std::nullopt);
        ASSERT_EQ(json::parse(files.contents[agent.file]), foreignContent(original, agent));
    }
}

}  // namespace
}  // namespace bellwick::test
