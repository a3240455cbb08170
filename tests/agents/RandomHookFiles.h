#pragma once

// Random agent configuration files, and a model, written apart from the installers, of what
// installing and uninstalling must leave of them.
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>

namespace bellwick::test {

// In the order of its keys, as the installers keep it.
using json = nlohmann::ordered_json;

class HookFileGenerator {
  public:
    explicit HookFileGenerator(unsigned seed) : rng_(seed) {}

    // The bounds are inclusive, so the result lies in 0 to n - 1. n must be at least 1: with 0 the
    // range would run from 0 to -1, which the distribution does not allow.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <typename T, std::size_t N>
    T pick(T (&items)[N]) {
        return items[below(int(N))];
    }

    std::string text() {
        static const char* pieces[] = {"say", " ",     "done",     "✓",         "ünï",
                                       "🎵",   "\"q\"", "\\",       "/usr/bin/", "$HOME",
                                       "\n",  "日本",  "bellwick", "-hook"};
        std::string s;
        // Counts down to and including 0, so a draw of 3 appends four pieces and a draw of 0
        // appends one; the text is never empty.
        for (int i = below(4); i >= 0; --i) s += pick(pieces);
        // Two neighbouring pieces can form the tool's name. Replacing such a text leaves the two
        // command lists below as the source of strings that name the tool.
        if (s.find("bellwick-hook") != std::string::npos) s = "safe";
        return s;
    }

    json value(int depth) {
        // At depth 0 the draw is 0 to 5, which leaves out both nesting cases and ends the
        // recursion. Otherwise 6 makes an array and 7 reaches the default, an object.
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

    // Own entries as the installers write them, from any home folder and for every agent word
    // an installer writes; and user commands that only look like them.
    static constexpr const char* ownCommands[] = {
        "\"/x/.bellwick/bin/bellwick-hook\" claude done",
        "\"/home/a b/.bellwick/bin/bellwick-hook\" claude notification",
        "\"/h/q\\\"x/.bellwick/bin/bellwick-hook\" codex needs_you",
        "\"/h/\\$d/.bellwick/bin/bellwick-hook\" codex done",
        "\"/g/.bellwick/bin/bellwick-hook\" gemini done",
        "\"/home/ü/.bellwick/bin/bellwick-hook\" gemini notification",
        "\"/q/.bellwick/bin/bellwick-hook\" qwen done",
        "\"/home/\\`x\\`/.bellwick/bin/bellwick-hook\" qwen notification",
        "\"/d/.bellwick/bin/bellwick-hook\" droid done",
        "\"/home/d r/.bellwick/bin/bellwick-hook\" droid notification",
    };
    static constexpr const char* lookAlikes[] = {
        "~/bin/log-bellwick-hook-calls.sh",
        "\"/x/.bellwick/bin/bellwick-hook\" claude needs_you",
        "/x/.bellwick/bin/bellwick-hook claude done",
        "\"/x/.bellwick/bin/bellwick-hook\" claude done && say hi",
        "\"/h/$d/.bellwick/bin/bellwick-hook\" codex done",
        "\"/g/.bellwick/bin/bellwick-hook\" gemini needs_you",
        "\"/g/.bellwick/bin/bellwick-hook\" copilot done",
        "\"q/.bellwick/bin/bellwick-hook\" qwen done",
        "\"/d/.bellwick/bin/bellwick-hook\" droid needs_you",
        "\"/d/.bellwick/bin/bellwick-hook\" pi done",
    };

    json entry(bool own) {
        json e = json::object();
        // A user's entry may carry the name of one of Bellwick's.
        if (chance(0.15)) e["name"] = chance(0.5) ? "bellwick-done" : text();
        e["type"] = "command";
        e["command"] = own ? pick(ownCommands) : chance(0.2) ? pick(lookAlikes) : text();
        if (chance(0.3)) e["timeout"] = below(60);
        // Overwrites the command even when an own entry was asked for. ownEntry() wants a string,
        // so such an entry then counts as foreign and must survive.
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
        // A member that is no entry at all, beside the entries.
        if (chance(0.08))
            g["hooks"].insert(g["hooks"].begin() + below(int(g["hooks"].size()) + 1), value(0));
        static const char* matchers[] = {"Bash|Edit", "*", "permission_prompt"};
        if (chance(0.4)) g["matcher"] = chance(0.6) ? pick(matchers) : text();
        return g;
    }

    json eventValue() {
        if (chance(0.1)) return value(2);
        json list = json::array();
        for (int i = below(5); i > 0; --i) list.push_back(group());
        // Members of the list that are no groups, anywhere in it.
        for (int i = chance(0.1) ? 1 + below(2) : 0; i > 0; --i)
            list.insert(list.begin() + below(int(list.size()) + 1), value(1));
        return list;
    }

    json document() {
        json root = json::object();
        // The leading "k" keeps a random key from ever being "hooks", which is decided separately
        // below.
        for (int i = below(4); i > 0; --i) root[std::string("k") + text()] = value(3);
        if (chance(0.9)) {
            if (chance(0.08)) {
                root["hooks"] = value(2);
            } else {
                static const char* events[] = {"Stop",       "Notification", "PermissionRequest",
                                               "PreToolUse", "SessionStart", "AfterAgent",
                                               "BeforeTool", "ünïcode"};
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

inline bool listOfObjects(const json& v) {
    if (!v.is_array()) return false;
    for (auto& e : v)
        if (!e.is_object()) return false;
    return true;
}

inline bool ownEntry(const json& entry) {
    // contains() has to come first: operator[] on a const object is undefined for a missing key.
    if (!entry.contains("command") || !entry["command"].is_string()) return false;
    const auto command = entry["command"].get<std::string>();
    for (const char* own : HookFileGenerator::ownCommands)
        if (command == own) return true;
    return false;
}

// The list without own entries; a group goes only when nothing else was in it. Members that are
// not objects stay in their places, in the list and in a group's "hooks".
inline json foreign(const json& list) {
    json out = json::array();
    for (auto& g : list) {
        if (!g.is_object() || !g.contains("hooks") || !g["hooks"].is_array()) {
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

inline json hooksOf(const json& root) {
    return root.contains("hooks") && root["hooks"].is_object() ? root["hooks"] : json::object();
}

// Where install() must leave the file as it is: "hooks" that is not an object, or a hooked event
// (in the event map, which may be the file itself) that is not a list.
inline bool unexpectedShape(const json& root, const std::set<std::string>& ownEvents,
                            bool mapIsTheFile) {
    if (!mapIsTheFile && root.contains("hooks") && !root["hooks"].is_object()) return true;
    const json& map = mapIsTheFile ? root : hooksOf(root);
    for (const auto& event : ownEvents)
        if (map.contains(event) && !map[event].is_array()) return true;
    return false;
}

// What uninstall() after install() leaves: the original's foreign content. `ownEvents` are the
// hooked events; `removesEverywhere`: own groups under the other events go as well. Values of
// other types than lists, and "hooks" that is not an object, stay as they are.
inline json foreignContent(const json& original, const std::set<std::string>& ownEvents,
                           bool removesEverywhere) {
    if (original.contains("hooks") && !original["hooks"].is_object()) return original;
    json root = original;
    json hooks = hooksOf(original);
    for (auto it = hooks.begin(); it != hooks.end();) {
        const bool ownEvent = ownEvents.count(it.key()) > 0;
        if ((ownEvent || removesEverywhere) && it->is_array()) {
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

}  // namespace bellwick::test
