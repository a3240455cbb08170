// Random configuration files through every agent's installer, on a temp HOME, against an
// independent model of what must survive: the user's content in its order, only Bellwick's
// entries touched, values of the wrong type left alone, twice the same as once, unreadable
// files never replaced, links kept, and comments kept where the agent allows them (or asked
// about, where one would go).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "AgentTestHome.h"
#include "RandomHookFiles.h"
#include "agents/AgentInstallers.h"
#include "agents/HookScriptInstaller.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/OwnHooksFileInstaller.h"
#include "agents/PiExtensionInstaller.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Every agent's installer, as the application makes them.
struct Installers {
    explicit Installers(AgentTestHome& home) : home(home) {}
    AgentTestHome& home;
    ScriptedFiles files;
    // The question before comments are dropped: how many times it came, and the answer.
    int asked = 0;
    bool answer = true;
    AgentInstallers agents{
        agentTable(), AgentPorts{home.locations, files, nullptr, {}, [this](const CommentLoss&) {
                                     ++asked;
                                     return answer;
                                 }}};
};

// One hooked event of an agent that keeps its hooks in a shared settings file.
struct OwnHook {
    const char* event;
    // The last argument of the command, after the agent's name.
    const char* word;
    // A null matcher or name, or a timeout of 0, means that the key is absent from the expected
    // entry, not that it is present with an empty value.
    const char* matcher = nullptr;
    const char* name = nullptr;
    int timeout = 0;
};

// A hook map file's neighbours, below the home: the file read while it is missing, and the file
// whose "hooks" lie under it.
struct MapFile {
    const char* older;
    const char* base;
};

struct Agent {
    const char* name;
    const char* file;            // below the home
    std::vector<OwnHook> hooks;  // none: a file of Bellwick's own
    bool removesEverywhere;      // own groups under the other events too
    std::string (*ownFile)(const fs::path& tool);
    std::optional<MapFile> map = std::nullopt;  // the event map is the file itself
    bool keepsForeignFile = false;              // an own file the user's may be in the way of
    bool comments = false;                      // the agent reads comments, and a byte order mark
    bool byteOrderMark = false;                 // is dropped before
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
     nullptr,
     std::nullopt,
     false,
     true},
    {"qwen",
     ".qwen/settings.json",
     {{"Stop", "done"}, {"Notification", "notification", "permission_prompt"}},
     false,
     nullptr,
     std::nullopt,
     false,
     true,
     true},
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
     [](const fs::path& tool) {
         return OpenCodePluginInstaller::pluginSource(agent("opencode"), tool);
     }},
    {"droid",
     ".factory/hooks.json",
     {{"Stop", "done"}, {"Notification", "notification"}},
     false,
     nullptr,
     MapFile{".factory/hooks/hooks.json", ".factory/settings.json"}},
    {"kilo",
     ".config/kilo/plugins/bellwick.js",
     {},
     false,
     [](const fs::path& tool) {
         return OpenCodePluginInstaller::pluginSource(agent("kilo"), tool);
     }},
    {"pi",
     ".pi/agent/extensions/bellwick.js",
     {},
     false,
     [](const fs::path& tool) { return PiExtensionInstaller::extensionSource(agent("pi"), tool); }},
    {"cline",
     ".cline/hooks/TaskComplete",
     {},
     false,
     [](const fs::path& tool) { return HookScriptInstaller::scriptText(agent("cline"), tool); },
     std::nullopt,
     true},
};

// The own group of one hooked event, in the agent's shape.
json ownGroup(const Agent& agent, const OwnHook& hook, const std::string& tool) {
    // For Gemini's AfterAgent the result is a group with matcher "*" whose one entry has the name
    // bellwick-done, the type, a command ending in "gemini done" and the timeout 5000. For
    // Claude's Stop only the type and the command remain, in a group without a matcher.
    json entry = json::object();
    if (hook.name) entry["name"] = hook.name;
    entry["type"] = "command";
    // The path is put between quotes without escaping, which holds because the test's home is
    // simply called "home". A name with a quote or a dollar sign would need the installers'
    // escaping here too.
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

// `inherited`: the lists a hooked event without one of its own starts from.
void checkInstalled(const json& original, const json& installed, const Agent& agent,
                    const std::string& tool, const json& inherited) {
    json expectedOthers = original;
    expectedOthers.erase("hooks");
    json gotOthers = installed;
    gotOthers.erase("hooks");
    ASSERT_EQ(gotOthers, expectedOthers) << "other top-level keys survive";

    const json before = hooksOf(original);
    const json& after = installed.at("hooks");
    for (const auto& hook : agent.hooks) {
        json expected = before.contains(hook.event) && before[hook.event].is_array()
                            ? foreign(before[hook.event])
                        : inherited.contains(hook.event) && inherited[hook.event].is_array()
                            ? foreign(inherited[hook.event])
                            : json::array();
        expected.push_back(ownGroup(agent, hook, tool));
        ASSERT_EQ(after.at(hook.event), expected)
            << hook.event << ": foreign groups in order, own last";
    }
    const auto events = ownEvents(agent);
    for (auto& [event, value] : before.items()) {
        if (events.count(event)) continue;
        if (agent.removesEverywhere && value.is_array() && foreign(value) != value) {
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

// Tells whether a file was written at all, even with the same bytes: replacing it by a rename
// gives another inode, and writing in place moves the modification time.
struct Stamp {
    ino_t inode = 0;
    long long mtime = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const fs::path& path) {
    struct stat st {};
    // stat follows links, so for a linked file this is the stamp of the target. A file that is not
    // there gives the zero stamp.
    if (::stat(path.c_str(), &st) != 0) return {};
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// One round's agent file on the temp HOME: maybe kept as a link into a dotfiles folder, the
// target there or not yet.
class Round {
  public:
    Round(AgentTestHome& home, const char* file, HookFileGenerator& gen) : path_(home.home(file)) {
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
    // Beside the link, not beside its target.
    fs::path backup() const { return path_.string() + ".bellwick.bak"; }
    bool linked() const { return !target_.empty(); }
    const fs::path& target() const { return target_; }

    // Through the link, if there is one.
    void write(const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are on the file
        // before an installer reads it.
        std::ofstream(linked() ? target_ : path_, std::ios::binary) << bytes;
    }
    std::string read() const { return readText(path_); }

    void expectLinkKept() const {
        if (!linked()) return;
        ASSERT_TRUE(fs::is_symlink(path_)) << "the link stays a link";
        // Compares the link's own text, so turning a relative link into an absolute one to the
        // same file would fail.
        EXPECT_EQ(fs::read_symlink(path_), pointsAt_);
    }

  private:
    fs::path path_;
    // Empty when the file is not linked; linked() relies on this.
    fs::path target_;
    // The text stored in the link, absolute or relative to its folder.
    fs::path pointsAt_;
};

// A hook map as Droid accepts it in full: its events' lists of groups of command entries (own
// ones among them), its flags, and keys it does not know.
json acceptedMap(HookFileGenerator& gen) {
    json map = json::object();
    static const char* events[] = {"Stop", "Notification", "PreToolUse", "SessionEnd"};
    for (const char* event : events) {
        if (!gen.chance(0.6)) continue;
        json groups = json::array();
        for (int g = gen.below(3); g > 0; --g) {
            json entries = json::array();
            for (int e = 1 + gen.below(2); e > 0; --e) {
                json entry = {{"type", "command"},
                              {"command", gen.chance(0.3) ? gen.pick(HookFileGenerator::ownCommands)
                                                          : "say " + gen.text()}};
                if (gen.chance(0.3)) entry["timeout"] = gen.below(60);
                entries.push_back(entry);
            }
            json group = json::object();
            if (gen.chance(0.4)) group["matcher"] = gen.text();
            group["hooks"] = entries;
            groups.push_back(group);
        }
        map[event] = groups;
    }
    if (gen.chance(0.2)) map["hooksDisabled"] = false;
    if (gen.chance(0.2)) map["mine" + gen.text()] = gen.value(1);
    return map;
}

// One thing Droid refuses in a map, which makes it ignore the whole map.
void spoil(json& map, HookFileGenerator& gen) {
    switch (gen.below(4)) {
        case 0:
            map["Stop"] = 5;
            break;
        case 1:
            map["Notification"] = {{{"hooks", {{{"type", "prompt"}, {"command", "x"}}}}}};
            break;
        case 2:
            map["hooksDisabled"] = "yes";
            break;
        default:
            map["PreToolUse"] = json::array({json::object()});
            break;
    }
}

// Droid's settings.json beside the hook map: missing, not JSON, or holding hooks it accepts
// (maybe after a comment) or refuses. The lists a hooked event without its own starts from.
json writeBaseFile(const fs::path& path, HookFileGenerator& gen) {
    const int kind = gen.below(5);
    if (kind == 0) return json::object();
    json map = acceptedMap(gen);
    if (kind == 1) spoil(map, gen);
    const json settings = {{"model", "custom:stand-in"}, {"hooks", map}};
    std::string bytes = settings.dump(2);
    if (kind == 2) bytes = "{ \"hooks\": ";
    if (kind == 3) bytes = "// mine\n" + bytes;
    std::ofstream(path, std::ios::binary) << bytes;
    return kind >= 3 ? map : json::object();
}

// What removal leaves of a hook map: the original's foreign content, where a hooked event's
// list that comes back to the inherited one goes (it only repeats it), and one that was carried
// over keeps what of it was not Bellwick's.
json removedMap(const json& original, const Agent& agent, const json& inherited) {
    json map = hooksOf(foreignContent({{"hooks", original}}, ownEvents(agent), false));
    for (const auto& hook : agent.hooks) {
        const std::string event = hook.event;
        const bool own = original.contains(event) && original[event].is_array();
        const bool base = inherited.contains(event) && inherited[event].is_array();
        if (!base) continue;
        if (own && map.contains(event) &&
            nlohmann::json(map[event]) == nlohmann::json(inherited[event]))
            map.erase(event);
        const auto carried = foreign(inherited[event]);
        if (!own && !carried.empty() && carried != inherited[event]) map[event] = carried;
    }
    return map;
}

// What removal alone leaves of a hook map: its foreign content, where a hooked event's list that
// lost Bellwick's entries and is back to the inherited one goes.
json uninstalledMap(const json& original, const Agent& agent, const json& inherited) {
    json map = hooksOf(foreignContent({{"hooks", original}}, ownEvents(agent), false));
    for (const auto& hook : agent.hooks) {
        const std::string event = hook.event;
        if (original.contains(event) && original[event].is_array() && inherited.contains(event) &&
            foreign(original[event]) != original[event] && map.contains(event) &&
            nlohmann::json(map[event]) == nlohmann::json(inherited[event]))
            map.erase(event);
    }
    return map;
}

// Comments of the user's put into a JSON text between its tokens, each one unique, so that the
// text after a change can be searched for them in order. Outside the "hooks" member they survive
// every change of Bellwick's; inside it, where Bellwick's entries go, they may not.
class Commenter {
  public:
    Commenter(HookFileGenerator& gen, bool intoHooks) : gen_(gen), intoHooks_(intoHooks) {}

    std::string operator()(const std::string& text) {
        std::string out;
        bool inString = false;
        bool escaped = false;
        int depth = 0;
        std::string key;           // the string just read
        bool hooksMember = false;  // between the root's "hooks" key and the end of its value
        for (char c : text) {
            out += c;
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                else
                    key += c;
                continue;
            }
            if (c == '"') {
                inString = true;
                key.clear();
                continue;
            }
            if (c == ':' && depth == 1) hooksMember = key == "hooks";
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') --depth;
            if ((c == ',' && depth == 1) || depth == 0) hooksMember = false;
            if ((c == '{' || c == '[' || c == ',' || c == ':') && (!hooksMember || intoHooks_) &&
                gen_.chance(0.25))
                out += next();
        }
        if (gen_.chance(0.3)) out += next();
        if (!gen_.chance(0.2)) return out;
        // One before the text, first in order.
        auto first = next();
        std::rotate(comments_.begin(), comments_.end() - 1, comments_.end());
        return first + out;
    }

    // The file was written anew without them.
    void forget() { comments_.clear(); }

    // Each is found in `text`, in order.
    bool allIn(const std::string& text) const {
        std::size_t at = 0;
        for (const auto& comment : comments_) {
            at = text.find(comment, at);
            if (at == std::string::npos) return false;
            at += comment.size();
        }
        return true;
    }
    bool noneIn(const std::string& text) const {
        return std::none_of(comments_.begin(), comments_.end(), [&](const std::string& c) {
            return text.find(c) != std::string::npos;
        });
    }

  private:
    std::string next() {
        const std::string name = "c" + std::to_string(comments_.size()) + "~";
        static const char* words[] = {" note", " \"q\"", " // ", " ünï 🎵", " {[,:]}", " \\"};
        std::string comment = gen_.chance(0.5) ? "// " + name + gen_.pick(words) + "\n"
                                               : "/* " + name + gen_.pick(words) + " */";
        comments_.push_back(comment);
        return comment;
    }

    HookFileGenerator& gen_;
    bool intoHooks_;
    std::vector<std::string> comments_;
};

// A file the agent reads with its comments and, where it drops one, a byte order mark.
json readBack(const std::string& text) { return json::parse(text, nullptr, true, true); }

// `canBeMissing`: the round may start without the file.
void settingsFileRound(Installers& installers, const Agent& agent, HookFileGenerator& gen,
                       const Round& round, const std::string& tool, const json& inherited,
                       bool canBeMissing = true) {
    auto& files = installers.files;
    const bool missing = canBeMissing && gen.chance(0.1);
    json original = missing ? json::object() : gen.document();
    // A hook map is the event map itself, with its flags.
    if (agent.map) {
        original = hooksOf(original);
        if (!missing && gen.chance(0.2)) original["showHookOutput"] = gen.chance(0.5);
    }
    // The shape the model reads: the event map under "hooks".
    auto settings = [&](const json& root) { return agent.map ? json{{"hooks", root}} : root; };
    std::string bytes = gen.chance(0.5) ? original.dump() : original.dump(gen.below(5));
    // The user's comments where the agent allows them: outside the hooks, or anywhere.
    const bool safeComments = gen.chance(0.5);
    Commenter commenter(gen, !safeComments);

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

    if (agent.comments && !missing && gen.chance(0.6)) {
        bytes = commenter(bytes);
        if (agent.byteOrderMark && gen.chance(0.3)) bytes = "\xEF\xBB\xBF" + bytes;
    }
    if (!missing) round.write(bytes);
    // Comments kept in the text, each in its place; or, where one would go, the user asked once:
    // a no leaves the file as it is, a yes keeps it in the backup.
    const auto commentsFollow = [&](const std::string& before, const HookResult& result) {
        const int asked = std::exchange(installers.asked, 0);
        if (asked == 0) {
            EXPECT_EQ(result, std::nullopt);
            EXPECT_TRUE(commenter.allIn(round.read())) << before << "\n" << round.read();
            return !result;
        }
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(safeComments) << "a comment outside the hooks is always kept: " << before;
        if (!installers.answer) {
            EXPECT_TRUE(result && result->declinedByUser());
            EXPECT_EQ(round.read(), before);
            return false;
        }
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(readText(round.backup()), before);
        EXPECT_TRUE(commenter.noneIn(round.read()));
        commenter.forget();
        return true;
    };
    if (unexpectedShape(settings(original), ownEvents(agent), false)) {
        // Hooks of a type the agent does not read there: install leaves the file as it is, and
        // removal takes only Bellwick's entries from the lists beside them.
        files.writes.clear();
        const auto refused = agent.install(installers);
        ASSERT_TRUE(refused && refused->unexpectedShape()) << bytes;
        EXPECT_EQ(round.read(), bytes);
        EXPECT_TRUE(files.writes.empty());
        EXPECT_FALSE(fs::exists(round.backup()));
        EXPECT_EQ(installers.asked, 0);
        installers.answer = gen.chance(0.7);
        if (!commentsFollow(bytes, agent.uninstall(installers))) return;
        round.expectLinkKept();
        const json left = settings(readBack(round.read()));
        if (agent.map) {
            EXPECT_EQ(hooksOf(left), uninstalledMap(original, agent, inherited));
        } else {
            EXPECT_EQ(left, foreignContent(original, ownEvents(agent), agent.removesEverywhere));
        }
        return;
    }
    installers.answer = gen.chance(0.7);
    const auto installed = agent.install(installers);
    if (!commentsFollow(bytes, installed) || ::testing::Test::HasFailure()) return;
    round.expectLinkKept();
    const auto once = round.read();
    checkInstalled(settings(original), settings(readBack(once)), agent, tool, inherited);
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

    installers.answer = gen.chance(0.7);
    const auto removed = agent.uninstall(installers);
    if (!commentsFollow(once, removed) || ::testing::Test::HasFailure()) return;
    round.expectLinkKept();
    if (agent.map) {
        // A list carried over lands where the map has room: its keys' order is Droid's business.
        ASSERT_EQ(nlohmann::json(json::parse(round.read())),
                  nlohmann::json(removedMap(original, agent, inherited)));
    } else {
        ASSERT_EQ(readBack(round.read()),
                  foreignContent(original, ownEvents(agent), agent.removesEverywhere));
    }
}

// A file of Bellwick's own: what may already be at its place, and the user's files beside it.
void ownFileRound(Installers& installers, const Agent& agent, HookFileGenerator& gen,
                  const Round& round, const std::string& tool) {
    auto& files = installers.files;
    const auto ours = agent.ownFile(tool);
    const auto folder = round.path().parent_path();

    std::map<fs::path, std::string> neighbours;
    static const char* names[] = {"mine.json",      "notify.js",  "bellwick.ts",
                                  "bellwick.json~", "hooks.json", "TaskComplete.sh"};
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

    if (agent.keepsForeignFile && before && !before->empty() && !runsTheTool) {
        // The user's own hook of that name: it stays, and nothing is written or backed up.
        files.writes.clear();
        const auto refused = agent.install(installers);
        ASSERT_TRUE(refused && refused->occupiedFile());
        EXPECT_EQ(round.read(), *before);
        EXPECT_TRUE(files.writes.empty());
        EXPECT_FALSE(fs::exists(round.backup()));
        round.expectLinkKept();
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
        if (agent.ownFile) {
            const Round round(home, agent.file, gen);
            ownFileRound(installers, agent, gen, round, tool);
        } else if (!agent.map) {
            const Round round(home, agent.file, gen);
            settingsFileRound(installers, agent, gen, round, tool, json::object());
        } else {
            // While the map file is missing, its agent reads the older one: that is edited then,
            // and the map file stays missing.
            fs::remove_all(home.home(".factory"));
            const bool older = gen.chance(0.25);
            const Round round(home, older ? agent.map->older : agent.file, gen);
            const json inherited = writeBaseFile(home.home(agent.map->base), gen);
            settingsFileRound(installers, agent, gen, round, tool, inherited, !older);
            if (older) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(home.home(agent.file))));
            }
        }
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace bellwick::test
