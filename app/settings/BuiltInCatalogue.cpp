#include "settings/BuiltInCatalogue.h"

// Interim: the catalogue lands with the full store.

namespace bellwick {

Catalogue loadBuiltInCatalogue(const Resources&) { return {}; }
std::vector<std::filesystem::path> allSoundFiles(const Catalogue& catalogue) {
    std::vector<std::filesystem::path> out;
    for (const auto& c : catalogue) out.insert(out.end(), c.urls.begin(), c.urls.end());
    return out;
}
std::vector<std::string> defaultSoundPaths(const Resources&, std::string_view) { return {}; }
std::vector<std::string> relocateSoundPaths(const std::vector<std::string>& paths,
                                            const std::vector<std::filesystem::path>&) {
    return paths;
}

}  // namespace bellwick
