#include "settings/BuiltInCatalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "settings/DefaultSoundNames.h"
#include "settings/SoundRelocation.h"

namespace fs = std::filesystem;

namespace bellwick {
namespace {

constexpr std::array<std::string_view, 3> catalogueExtensions{"wav", "mp3", "m4a"};

bool isHidden(const fs::path& p) { return p.filename().string().starts_with('.'); }

bool isFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_directory(ec) && !ec;
}

std::optional<fs::path> soundsRoot(const Resources& resources) {
    if (!resources.directory) return std::nullopt;
    std::error_code ec;
    auto dir = fs::absolute(*resources.directory, ec);
    if (ec) return std::nullopt;
    return dir.lexically_normal() / "Sounds";
}

// The visible non-folder entries of one folder with the given extension, in the order the
// directory returns them. A missing or unreadable folder lists nothing.
std::vector<fs::path> resourcesWithExtension(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const auto& p = it->path();
        if (isHidden(p) || isFolder(*it)) continue;
        auto ext = p.extension().string();
        if (ext.size() > 1 && std::string_view(ext).substr(1) == extension) found.push_back(p);
    }
    return found;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void sortByFileName(std::vector<fs::path>& paths) {
    // Each name is taken once: a thousand custom sounds are sorted on the main thread after
    // every import.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        keys.emplace_back(paths[i].filename().string(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::path> sorted;
    sorted.reserve(paths.size());
    for (const auto& key : keys) sorted.push_back(std::move(paths[key.second]));
    paths = std::move(sorted);
}

Catalogue loadBuiltInCatalogue(const Resources& resources) {
    auto root = soundsRoot(resources);
    if (!root) return {};
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(*root, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (isHidden(it->path()) || !isFolder(*it)) continue;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());

    Catalogue catalogue;
    for (const auto& name : names) {
        std::vector<fs::path> urls;
        for (auto extension : catalogueExtensions) {
            auto found = resourcesWithExtension(*root / name, extension);
            urls.insert(urls.end(), found.begin(), found.end());
        }
        sortByFileName(urls);
        if (!urls.empty()) catalogue.push_back({name, std::move(urls)});
    }
    return catalogue;
}

std::vector<fs::path> allSoundFiles(const Catalogue& catalogue) {
    std::vector<fs::path> out;
    for (const auto& c : catalogue) out.insert(out.end(), c.urls.begin(), c.urls.end());
    return out;
}

std::vector<std::string> defaultSoundPaths(const Resources& resources, std::string_view key) {
    auto root = soundsRoot(resources);
    if (!root) return {};

    std::vector<std::string> names;
    for (auto name : defaultSoundNames(key)) names.push_back(lowered(name));

    std::vector<std::string> paths;
    if (!names.empty()) {
        for (auto folder : voiceFolders) {
            // The directory's own order is not stable across file systems; file names are.
            auto files = resourcesWithExtension(*root / folder, "mp3");
            sortByFileName(files);
            for (const auto& file : files) {
                auto stem = lowered(file.stem().string());
                bool matches = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                    return stem.starts_with(n);
                });
                if (matches) paths.push_back(file.string());
            }
        }
    }
    for (const auto& extra : extraSounds(key)) {
        auto file = *root / "Meme" / (std::string(extra.name) + "." + std::string(extra.extension));
        std::error_code ec;
        if (fs::exists(file, ec) && !fs::is_directory(file, ec)) paths.push_back(file.string());
    }
    return paths;
}

std::vector<std::string> relocateSoundPaths(const std::vector<std::string>& paths,
                                            const std::vector<fs::path>& builtIns) {
    return SoundRelocation(builtIns).relocated(paths);
}

}  // namespace bellwick
