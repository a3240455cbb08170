// Loading and merging of agent configuration files on arbitrary bytes, all in memory: every
// shared settings file's shape, and the files of Bellwick's own found holding those bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "agents/AgentHookFile.h"
#include "agents/HookGroups.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/OwnAgentFile.h"
#include "agents/OwnHooksFileInstaller.h"

namespace {

using namespace bellwick;
using json = HookDocument;
namespace fs = std::filesystem;

const fs::path tool = "/home/fuzz \"$`\\/.bellwick/bin/bellwick-hook";

void require(bool condition) {
    if (!condition) std::abort();
}

// One agent's document steps.
struct Shape {
    std::function<json(const json&)> installed;
    std::function<std::optional<json>(const json&)> uninstalled;
    std::function<bool(const json&)> hasOwnGroups;
    std::vector<const char*> ownEvents;
};

Shape shapeOf(const AgentRow& row, std::vector<const char*> events) {
    return {[&row](const json& root) { return AgentHookFile::installedDocument(row, root, tool); },
            [&row](const json& root) { return AgentHookFile::uninstalledDocument(row, root); },
            [&row](const json& root) { return AgentHookFile::hasOwnGroups(row, root); }, events};
}

void exercise(const Shape& shape, const json& original) {
    const json installed = shape.installed(original);
    require(shape.hasOwnGroups(installed));
    for (const char* event : shape.ownEvents) {
        const json& groups = installed.at("hooks").at(event);
        require(hookgroups::isListOfObjects(groups) &&
                hookgroups::holdsOwnEntry(json::array({groups.back()})));
        for (std::size_t i = 0; i + 1 < groups.size(); ++i)
            require(!hookgroups::holdsOwnEntry(json::array({groups[i]})));
    }
    require(shape.installed(installed) == installed);

    auto bytes = hookgroups::serialise(installed);
    require(bytes.has_value());
    auto reread = hookgroups::parseObject(*bytes);
    require(reread && *reread == installed);

    auto removed = shape.uninstalled(installed);
    require(removed && !shape.hasOwnGroups(*removed));
    (void)shape.uninstalled(original);
}

// Files in memory; only the folder of the own files is real (and empty).
class MemoryFiles final : public Files {
  public:
    FileRead read(const fs::path& path) const override {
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
};

const fs::path& ownFolder() {
    static const fs::path folder = [] {
        char name[] = "/tmp/fuzz-own-file-XXXXXX";
        return fs::path(::mkdtemp(name) ? name : "/tmp");
    }();
    return folder;
}

// A file of Bellwick's own found holding the bytes: install writes exactly its contents,
// backing the bytes up when they differ, and a second install writes nothing; removal backs
// up a file that runs the tool but is not exactly ours.
void exerciseOwnFile(std::string_view bytes, const std::string& ours) {
    MemoryFiles files;
    const OwnAgentFile file(files, ownFolder() / "bellwick");
    const auto backup = file.backupPath();
    const bool runsTheTool = bytes.find(hookgroups::marker) != std::string_view::npos;

    files.contents[file.path()] = std::string(bytes);
    require(file.uninstall(ours) == std::nullopt);
    require(files.contents.count(backup) == (runsTheTool && bytes != ours ? 1u : 0u));
    require(!files.contents.count(backup) || files.contents[backup] == bytes);

    files.contents.clear();
    files.contents[file.path()] = std::string(bytes);
    require(file.install(ours) == std::nullopt);
    require(files.contents[file.path()] == ours && file.isInstalled());
    require(bytes == ours ? files.writes == 0 && !files.contents.count(backup)
                          : files.contents[backup] == bytes);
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
    };
    static const std::string ownFiles[] = {
        OwnHooksFileInstaller::fileContents(agent("copilot"), tool),
        OpenCodePluginInstaller::pluginSource(tool)};
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    exerciseOwnFile(bytes, ownFiles[size % 2]);
    auto document = hookgroups::parseObject(bytes);
    if (!document) return 0;
    for (const auto& shape : shapes) exercise(shape, *document);
    return 0;
}
