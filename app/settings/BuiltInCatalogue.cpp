/*
 * Finds the built-in sounds below the "Sounds" folder of the resources, where each subfolder is
 * one category. The full catalogue and the default sounds of a key share the same root check,
 * folder listing and file-name order, so both come back empty when the resources folder is unset
 * or relative. Nothing is cached: each call lists the folders again through Files.
 */
#include "settings/BuiltInCatalogue.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "settings/DefaultSoundNames.h"
#include "settings/SoundRelocation.h"

namespace fs = std::filesystem;

namespace bellwick {
namespace {

// Without the dot and in lower case. The comparison is exact, so a file named "Thud.WAV" is not
// listed.
constexpr std::array<std::string_view, 3> catalogueExtensions{"wav", "mp3", "m4a"};

bool isHidden(const fs::path& p) { return p.filename().string().starts_with('.'); }

std::optional<fs::path> soundsRoot(const Resources& resources) {
    // A relative folder would depend on wherever the program was started.
    if (!resources.directory || !resources.directory->is_absolute()) return std::nullopt;
    // Normalising works on the text alone, without asking the disk: "/opt/x/../app" gives
    // "/opt/app/Sounds".
    return resources.directory->lexically_normal() / "Sounds";
}

// The visible non-folder entries of one folder with the given extension, in the order the
// directory returns them. A missing or unreadable folder lists what it gave until then.
std::vector<fs::path> resourcesWithExtension(const Files& files, const fs::path& folder,
                                             std::string_view extension) {
    std::vector<fs::path> found;
    for (const auto& entry : files.list(folder).entries) {
        const auto& p = entry.path;
        if (isHidden(p) || entry.kind == FileKind::directory) continue;
        auto ext = p.extension().string();
        // extension() keeps its dot, so ".mp3" is compared from the second character on. A name
        // without an extension yields "" and one ending in a dot yields "."; the size check turns
        // both away.
        if (ext.size() > 1 && std::string_view(ext).substr(1) == extension) found.push_back(p);
    }
    return found;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127; hence the cast first.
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
    // The index takes no part in the comparison, so files of the same name from different folders
    // keep the order they came in.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::path> sorted;
    sorted.reserve(paths.size());
    // Each index occurs once in keys, so no path is moved from twice.
    for (const auto& key : keys) sorted.push_back(std::move(paths[key.second]));
    paths = std::move(sorted);
}

Catalogue loadBuiltInCatalogue(const Files& files, const Resources& resources) {
    auto root = soundsRoot(resources);
    if (!root) return {};
    std::vector<std::string> names;
    for (const auto& entry : files.list(*root).entries) {
        // Sound files lying directly in "Sounds" belong to no category and are passed over.
        if (isHidden(entry.path) || entry.kind != FileKind::directory) continue;
        names.push_back(entry.path.filename().string());
    }
    // Bytes are compared, so capitals come before small letters: "Zoo" sorts before "apple".
    std::sort(names.begin(), names.end());

    Catalogue catalogue;
    for (const auto& name : names) {
        std::vector<fs::path> urls;
        for (auto extension : catalogueExtensions) {
            auto found = resourcesWithExtension(files, *root / name, extension);
            urls.insert(urls.end(), found.begin(), found.end());
        }
        // The listing ran once per extension, so urls holds the wav files, then mp3, then m4a.
        // Sorting mixes them: "b.wav", "a.mp3" becomes "a.mp3", "b.wav".
        sortByFileName(urls);
        // A folder without a playable file gives no category, so the categories in the catalogue
        // are not empty.
        if (!urls.empty()) catalogue.push_back({name, std::move(urls)});
    }
    return catalogue;
}

std::vector<fs::path> allSoundFiles(const Catalogue& catalogue) {
    std::vector<fs::path> out;
    for (const auto& c : catalogue) out.insert(out.end(), c.urls.begin(), c.urls.end());
    return out;
}

std::vector<std::string> defaultSoundPaths(const Files& files, const Resources& resources,
                                           std::string_view key) {
    auto root = soundsRoot(resources);
    if (!root) return {};

    std::vector<std::string> names;
    for (auto name : defaultSoundNames(key)) names.push_back(lowered(name));

    std::vector<std::string> paths;
    if (!names.empty()) {
        // The voices come in the order of voiceFolders; the sorting below works within one voice.
        for (auto folder : voiceFolders) {
            // The directory's own order is not stable across file systems; file names are.
            auto lines = resourcesWithExtension(files, *root / folder, "mp3");
            sortByFileName(lines);
            for (const auto& file : lines) {
                auto stem = lowered(file.stem().string());
                // A prefix is enough, so that a name can have several recordings: "Agent Done"
                // takes both "agent done.mp3" and "Agent Done 2.mp3". A file that fits two names
                // is still added once.
                bool matches = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                    return stem.starts_with(n);
                });
                if (matches) paths.push_back(file.string());
            }
        }
    }
    for (const auto& extra : extraSounds(key)) {
        auto file = *root / "Meme" / (std::string(extra.name) + "." + std::string(extra.extension));
        // The extras are fixed names, so each is looked up on disk and left out when it is missing
        // or a folder.
        if (auto kind = files.status(file).kind;
            kind != FileKind::missing && kind != FileKind::directory)
            paths.push_back(file.string());
    }
    return paths;
}

std::vector<std::string> relocateSoundPaths(const Files& files,
                                            const std::vector<std::string>& paths,
                                            const std::vector<fs::path>& builtIns) {
    return SoundRelocation(files, builtIns).relocated(paths);
}

}  // namespace bellwick
