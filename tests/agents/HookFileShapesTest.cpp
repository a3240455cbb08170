// Every agent whose hooks share a file with the user's: values of a type the agent does not read
// where the hooks go are left exactly as they are, members of other types inside a list keep
// their places beside Bellwick's groups, and removal takes nothing but Bellwick's entries.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "agents/AgentHookFile.h"
#include "agents/AgentInstallers.h"

namespace bellwick::test {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

struct SharedFileAgent {
    const char* name;
    const char* file;   // below the home
    const char* shown;  // as the messages name it
    bool mapIsTheFile;  // the event map is the file itself
};

const SharedFileAgent agents[] = {
    {"claude", ".claude/settings.json", "~/.claude/settings.json", false},
    {"codex", ".codex/hooks.json", "~/.codex/hooks.json", false},
    {"gemini", ".gemini/settings.json", "~/.gemini/settings.json", false},
    {"qwen", ".qwen/settings.json", "~/.qwen/settings.json", false},
    {"droid", ".factory/hooks.json", "~/.factory/hooks.json", true},
};

void PrintTo(const SharedFileAgent& agent, std::ostream* out) { *out << agent.name; }

const json userGroup = {
    {"hooks", {{{"type", "command"}, {"command", "notify-send 'the agent is done'"}}}}};
const json userEntry = {{"type", "command"}, {"command", "logger done"}};

// The cases' tables read the agent's events and shapes from the fixture.
class HookFileShapesTest : public ::testing::TestWithParam<SharedFileAgent> {
  public:
    const AgentRow& row() const { return agent(GetParam().name); }
    std::string first() const { return std::string(row().hooks[0].event); }
    std::string second() const { return std::string(row().hooks[1].event); }
    fs::path file() const { return home.home(GetParam().file); }
    fs::path backup() const { return file().string() + ".bellwick.bak"; }
    std::string tool() const { return home.home(".bellwick/bin/bellwick-hook").string(); }
    json own(std::size_t hook, const std::string& toolPath) const {
        return AgentHookFile::group(row(), row().hooks[hook], toolPath);
    }
    // The file around an event map, with a key of the user's beside it.
    json root(const json& map) const {
        return GetParam().mapIsTheFile ? map : json{{"theme", "dark"}, {"hooks", map}};
    }
    json map(const json& root) const { return GetParam().mapIsTheFile ? root : root.at("hooks"); }
    // "hooks" → "Stop", as a message names a hooked event.
    std::string named(const std::string& event) const {
        return GetParam().mapIsTheFile ? "\"" + event + "\"" : "\"hooks\" \u2192 \"" + event + "\"";
    }

    AgentTestHome home;
    AgentInstallers installers{agentTable(), AgentPorts{home.locations, home.files}};
    AgentInstaller& installer() { return installers[row()]; }
};

struct WrongType {
    const char* name;
    bool hooksValue;  // the case puts the value at "hooks", which a map file does not have
    // The file, and the value the message names with what it found and what belongs there.
    std::function<json(const HookFileShapesTest&)> file;
    std::function<UnexpectedAgentFileShape(const HookFileShapesTest&)> shape;
    // The file after removal; empty: untouched, byte for byte.
    std::function<json(const HookFileShapesTest&)> removed = {};
};

json oldGroup(const HookFileShapesTest& t, std::size_t hook) {
    return t.own(hook, "/old home/.bellwick/bin/bellwick-hook");
}

TEST_P(HookFileShapesTest, AValueOfTheWrongTypeWhereTheHooksGoIsLeftAsItIs) {
    const WrongType cases[] = {
        {"hooks text", true,
         [](auto&) {
             return json{{"theme", "dark"}, {"hooks", "x"}};
         },
         [](auto&) {
             return UnexpectedAgentFileShape{"", "\"hooks\"", "text", "an object"};
         }},
        {"hooks null", true,
         [](auto&) {
             return json{{"hooks", nullptr}, {"theme", "dark"}};
         },
         [](auto&) {
             return UnexpectedAgentFileShape{"", "\"hooks\"", "null", "an object"};
         }},
        {"hooks a list of groups", true,
         [](auto& t) {
             return json{{"hooks", {userGroup, oldGroup(t, 0)}}};
         },
         [](auto&) {
             return UnexpectedAgentFileShape{"", "\"hooks\"", "a list", "an object"};
         }},
        {"an event holding an object", false,
         [](auto& t) {
             return t.root({{t.first(), userGroup}});
         },
         [](auto& t) {
             return UnexpectedAgentFileShape{"", t.named(t.first()), "an object", "a list"};
         }},
        {"the second event a number, the first holding Bellwick's", false,
         [](auto& t) {
             return t.root({{t.first(), {userGroup, oldGroup(t, 0)}}, {t.second(), 7}});
         },
         [](auto& t) {
             return UnexpectedAgentFileShape{"", t.named(t.second()), "a number", "a list"};
         },
         [](auto& t) {
             return t.root({{t.first(), {userGroup}}, {t.second(), 7}});
         }},
        {"an event true", false,
         [](auto& t) {
             return t.root({{t.first(), true}});
         },
         [](auto& t) {
             return UnexpectedAgentFileShape{"", t.named(t.first()), "true or false", "a list"};
         }},
    };
    for (const auto& c : cases) {
        if (c.hooksValue && GetParam().mapIsTheFile) continue;
        SCOPED_TRACE(c.name);
        const std::string bytes = c.file(*this).dump(2);
        home.write(GetParam().file, bytes);
        auto expected = c.shape(*this);
        expected.file = GetParam().shown;

        const auto refused = installer().install();
        ASSERT_TRUE(refused && refused->unexpectedShape()) << bytes;
        EXPECT_EQ(*refused->unexpectedShape(), expected);
        EXPECT_EQ(refused->description(),
                  "Your " + expected.file + " has an unexpected shape: " + expected.value + " is " +
                      expected.found + ", where " + expected.expected +
                      " belongs. Bellwick left the file as it is. Fix or remove that value, "
                      "then try again.");
        EXPECT_EQ(readText(file()), bytes) << "byte for byte";
        EXPECT_FALSE(fs::exists(backup())) << "nothing written, nothing backed up";

        // Removal takes Bellwick's entries from the lists beside the value, and nothing else.
        ASSERT_EQ(installer().uninstall(), std::nullopt);
        if (c.removed) {
            EXPECT_EQ(json::parse(readText(file())), c.removed(*this));
        } else {
            EXPECT_EQ(readText(file()), bytes);
        }
        EXPECT_FALSE(installer().isInstalled());
        EXPECT_FALSE(fs::exists(backup()));
    }
}

struct MixedList {
    const char* name;
    // The first hooked event's list before, and what of it is the user's: what install keeps
    // before Bellwick's group, and removal leaves (where nothing is left, the event goes).
    std::function<json(const HookFileShapesTest&)> before;
    std::function<json(const HookFileShapesTest&)> users;
};

TEST_P(HookFileShapesTest, MembersOfOtherTypesInAListKeepTheirPlacesBesideBellwicksGroup) {
    const MixedList cases[] = {
        {"a number before the user's group",
         [](auto&) {
             return json{1, userGroup};
         },
         [](auto&) {
             return json{1, userGroup};
         }},
        {"Bellwick's old group among text and null",
         [](auto& t) {
             return json{oldGroup(t, 0), "x", nullptr};
         },
         [](auto&) {
             return json{"x", nullptr};
         }},
        {"a group holding a number and the user's entry beside Bellwick's",
         [](auto& t) {
             json group = oldGroup(t, 0);
             group["hooks"].push_back(2);
             group["hooks"].push_back(userEntry);
             return json{group};
         },
         [](auto& t) {
             json group = oldGroup(t, 0);
             group["hooks"] = {2, userEntry};
             return json{group};
         }},
        {"nothing but Bellwick's",
         [](auto& t) {
             return json{oldGroup(t, 0), oldGroup(t, 0)};
         },
         [](auto&) { return json::array(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(GetParam().file, root({{first(), c.before(*this)}}).dump(2));
        ASSERT_EQ(installer().install(), std::nullopt);
        json expected = c.users(*this);
        expected.push_back(own(0, tool()));
        const json installed = map(json::parse(readText(file())));
        EXPECT_EQ(installed.at(first()), expected);
        EXPECT_EQ(installed.at(second()), json::array({own(1, tool())}));
        EXPECT_TRUE(installer().isInstalled());

        ASSERT_EQ(installer().uninstall(), std::nullopt);
        const json removed = json::parse(readText(file()));
        const json users = c.users(*this);
        if (!users.empty()) {
            EXPECT_EQ(map(removed).at(first()), users) << "the user's list stays";
        } else if (!GetParam().mapIsTheFile) {
            EXPECT_FALSE(removed.contains("hooks"));
        } else {
            EXPECT_FALSE(removed.contains(first()));
        }
        EXPECT_FALSE(installer().isInstalled());
    }
}

INSTANTIATE_TEST_SUITE_P(Agents, HookFileShapesTest, ::testing::ValuesIn(agents),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bellwick::test
