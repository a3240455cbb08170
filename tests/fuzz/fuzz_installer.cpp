// Loading and merging of agent configuration files on arbitrary bytes, all in memory: every
// shared settings file's shape, Droid's hook map (with the bytes' "hooks" as the map under
// it), Gemini CLI's and Qwen Code's settings with comments edited in their own text, and the
// files of Bellwick's own found holding those bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "agents/AgentHookFile.h"
#include "agents/HookGroups.h"
#include "agents/HookScriptInstaller.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/OwnAgentFile.h"
#include "agents/OwnHooksFileInstaller.h"
#include "agents/PiExtensionInstaller.h"
#include "agents/text/AgentFileText.h"
#include "support/MemoryFiles.h"

namespace {

using namespace bellwick;
using json = HookDocument;
namespace fs = std::filesystem;

// Holds a space and the characters with a special meaning inside double quotes in a shell. The
// quote and the backslash need escaping in JSON too, so both layers are exercised.
const fs::path tool = "/home/fuzz \"$`\\/.bellwick/bin/bellwick-hook";

// Aborting is what the fuzzer records as a crash. Unlike assert(), this check also works in builds
// that define NDEBUG.
void require(bool condition) {
    if (!condition) std::abort();
}

// One agent's document steps; `inherited` is the event map under a hook map.
struct Shape {
    std::function<json(const json&, const json&)> installed;
    std::function<std::optional<json>(const json&, const json&)> uninstalled;
    std::function<bool(const json&)> hasOwnGroups;
    std::function<bool(const json&)> unexpected;
    std::vector<const char*> ownEvents;
    bool mapIsTheFile = false;
};

Shape shapeOf(const AgentRow& row, std::vector<const char*> events) {
    return {
        [&row](const json& root, const json& inherited) {
            return AgentHookFile::installedDocument(row, root, tool, inherited);
        },
        [&row](const json& root, const json& inherited) {
            return AgentHookFile::uninstalledDocument(row, root, inherited);
        },
        [&row](const json& root) { return AgentHookFile::hasOwnGroups(row, root); },
        [&row](const json& root) { return AgentHookFile::unexpectedShape(row, root).has_value(); },
        events,
        row.kind == AgentFileKind::hookMapFile};
}

// Hooks of a type the agent does not read there: nothing is added, and removal leaves every
// value of the wrong type as it was.
void exerciseUnexpected(const Shape& shape, const json& original, const json& inherited) {
    require(shape.installed(original, inherited) == original);
    auto removed = shape.uninstalled(original, inherited);
    const auto hooks = original.find("hooks");
    if (!shape.mapIsTheFile && hooks != original.end() && !hooks->is_object()) {
        require(!removed);
        return;
    }
    require(removed.has_value());
    const json& before = shape.mapIsTheFile ? original : *hooks;
    const json& after = shape.mapIsTheFile ? *removed : removed->at("hooks");
    for (const char* event : shape.ownEvents)
        if (before.contains(event) && !before[event].is_array())
            require(after.at(event) == before[event]);
}

void exercise(const Shape& shape, const json& original, const json& inherited) {
    if (shape.unexpected(original)) return exerciseUnexpected(shape, original, inherited);
    const json installed = shape.installed(original, inherited);
    require(shape.hasOwnGroups(installed));
    for (const char* event : shape.ownEvents) {
        const json& groups = (shape.mapIsTheFile ? installed : installed.at("hooks")).at(event);
        require(groups.is_array() && groups.back().is_object() &&
                hookgroups::holdsOwnEntry(json::array({groups.back()})));
        for (std::size_t i = 0; i + 1 < groups.size(); ++i)
            require(!hookgroups::holdsOwnEntry(json::array({groups[i]})));
    }
    require(shape.installed(installed, inherited) == installed);

    auto bytes = hookgroups::serialise(installed);
    require(bytes.has_value());
    auto reread = hookgroups::parseObject(*bytes);
    require(reread && *reread == installed);

    auto removed = shape.uninstalled(installed, inherited);
    require(removed && !shape.hasOwnGroups(*removed));
    (void)shape.uninstalled(original, inherited);
}

// An agent that reads comments: its hooks changed in the bytes' own text, where that can be
// done, hold exactly the document the change makes, with every comment still there; and so
// does their removal from that text.
void exerciseText(const Shape& shape, AgentFileSyntax syntax, std::string_view bytes,
                  const json& original) {
    if (shape.unexpected(original)) return;
    const auto comments = agentfile::comments(bytes, syntax);
    const json installed = shape.installed(original, json::object());
    const auto text = agentfile::edited(bytes, syntax, original, installed);
    if (!text) return;
    require(agentfile::parse(*text, syntax) == installed);
    require(agentfile::comments(*text, syntax) == comments);
    const auto removed = shape.uninstalled(installed, json::object());
    if (!removed) return;
    const auto back = agentfile::edited(*text, syntax, installed, *removed);
    require(!back || (agentfile::parse(*back, syntax) == *removed &&
                      agentfile::comments(*back, syntax) == comments));
}

// Nothing of the disk is touched: the own files live in a folder in memory.
const fs::path ownFolder = "/fuzz/agent";

// A file of Bellwick's own found holding the bytes: install writes exactly its contents,
// backing the bytes up when they differ, and a second install writes nothing; removal backs
// up a file that runs the tool but is not exactly ours.
void exerciseOwnFile(std::string_view bytes, const std::string& ours, OwnFileRules rules) {
    test::MemoryFiles files;
    const OwnAgentFile file(files, ownFolder / "bellwick", rules);
    const auto backup = file.backupPath();
    const bool runsTheTool = bytes.find(hookgroups::marker) != std::string_view::npos;

    files.put(file.path(), std::string(bytes));
    require(file.uninstall(ours) == std::nullopt);
    require(files.holds(backup) == (runsTheTool && bytes != ours));
    require(!files.holds(backup) || files.files[backup].bytes == bytes);
    require(files.holds(file.path()) == !runsTheTool);

    files.files.clear();
    files.put(file.path(), std::string(bytes));
    if (rules.keepsForeignFile && !runsTheTool && !bytes.empty() && bytes != ours) {
        // The user's own file of that name: never replaced, nor backed up.
        const auto refused = file.install(ours);
        require(refused && refused->occupiedFile() && files.writes == 0 &&
                files.files[file.path()].bytes == bytes && !files.holds(backup));
        return;
    }
    require(file.install(ours) == std::nullopt);
    require(files.files[file.path()].bytes == ours && file.isInstalled());
    require(bytes == ours ? files.writes == 0 && !files.holds(backup)
                          : files.files[backup].bytes == bytes);
    const int writes = files.writes;
    require(file.install(ours) == std::nullopt && files.writes == writes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Shape shapes[] = {
        shapeOf(agent("claude"), {"Stop", "Notification"}),
        shapeOf(agent("codex"), {"Stop", "PermissionRequest"}),
        shapeOf(agent("gemini"), {"AfterAgent", "Notification"}),
        shapeOf(agent("qwen"), {"Stop", "Notification"}),
        shapeOf(agent("droid"), {"Stop", "Notification"}),
    };
    static const std::pair<std::string, OwnFileRules> ownFiles[] = {
        {OwnHooksFileInstaller::fileContents(agent("copilot"), tool), {}},
        {OpenCodePluginInstaller::pluginSource(agent("opencode"), tool), {}},
        {OpenCodePluginInstaller::pluginSource(agent("kilo"), tool), {}},
        {PiExtensionInstaller::extensionSource(agent("pi"), tool), {}},
        {HookScriptInstaller::scriptText(agent("cline"), tool), {0755, true, "TaskComplete"}},
    };
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto& [ours, rules] = ownFiles[size % std::size(ownFiles)];
    exerciseOwnFile(bytes, ours, rules);
    // Droid's settings.json allows comments; what it holds under "hooks" is the map under
    // Droid's hook map.
    if (auto settings = hookgroups::parseObject(bytes, true)) {
        auto hooks = settings->find("hooks");
        const json inherited =
            hooks != settings->end() && hooks->is_object() ? *hooks : json::object();
        exercise(shapes[4], json::object(), inherited);
        if (hooks != settings->end() && hooks->is_object()) exercise(shapes[4], *hooks, inherited);
    }
    // Gemini CLI's and Qwen Code's reader, and edits in their files' own text.
    for (std::size_t i : {2, 3})
        if (auto commented = agentfile::parse(bytes, agent(i == 2 ? "gemini" : "qwen").syntax))
            exerciseText(shapes[i], agent(i == 2 ? "gemini" : "qwen").syntax, bytes, *commented);
    auto document = hookgroups::parseObject(bytes);
    if (!document) return 0;
    for (const auto& shape : shapes) exercise(shape, *document, json::object());
    return 0;
}
