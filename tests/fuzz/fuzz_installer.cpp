// Loading and merging of agent configuration files on arbitrary bytes, all in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "agents/ClaudeHookInstaller.h"
#include "agents/CodexHookInstaller.h"
#include "agents/HookGroups.h"

namespace {

using namespace bellwick;
using json = HookDocument;

const std::filesystem::path tool = "/home/fuzz \"$`\\/.bellwick/bin/bellwick-hook";

void require(bool condition) {
    if (!condition) std::abort();
}

template <typename Installer>
void exercise(const json& original, std::initializer_list<const char*> ownEvents) {
    const json installed = Installer::installedDocument(original, tool);
    require(Installer::hasOwnGroups(installed));
    for (const char* event : ownEvents) {
        const json& groups = installed.at("hooks").at(event);
        require(hookgroups::isListOfObjects(groups) &&
                hookgroups::holdsOwnEntry(json::array({groups.back()})));
        for (std::size_t i = 0; i + 1 < groups.size(); ++i)
            require(!hookgroups::holdsOwnEntry(json::array({groups[i]})));
    }
    require(Installer::installedDocument(installed, tool) == installed);

    auto bytes = hookgroups::serialise(installed);
    require(bytes.has_value());
    auto reread = hookgroups::parseObject(*bytes);
    require(reread && *reread == installed);

    auto removed = Installer::uninstalledDocument(installed);
    require(removed && !Installer::hasOwnGroups(*removed));
    (void)Installer::uninstalledDocument(original);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto document = hookgroups::parseObject(bytes);
    if (!document) return 0;
    exercise<ClaudeHookInstaller>(*document, {"Stop", "Notification"});
    exercise<CodexHookInstaller>(*document, {"Stop", "PermissionRequest"});
    return 0;
}
