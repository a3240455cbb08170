#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace bellwick {

// Where the application's resources live; no directory means no built-in sounds. The folder
// is absolute.
struct Resources {
    std::optional<std::filesystem::path> directory;
};

struct SoundCategory {
    std::string category;
    std::vector<std::filesystem::path> urls;  // absolute file paths
    bool operator==(const SoundCategory&) const = default;
};
using Catalogue = std::vector<SoundCategory>;

inline constexpr std::string_view voiceFolders[] = {"Thick Australian",
                                                    "Italian Opera Man",
                                                    "New Yorkern",
                                                    "Cheeky Irish Lad",
                                                    "British Race Car Commentator",
                                                    "Valley Girl"};

// Categories in code-point order of their names, files in code-point order of their names.
Catalogue loadBuiltInCatalogue(const Files& files, const Resources& resources);

// By file name (last component, extension included), code-point order, stable. Built-in and
// custom sounds are ordered alike.
void sortByFileName(std::vector<std::filesystem::path>& paths);

// Every file of the catalogue, category by category.
std::vector<std::filesystem::path> allSoundFiles(const Catalogue& catalogue);

// The default sounds of a default sound key: voice lines, then the key's extra "Meme" sounds.
std::vector<std::string> defaultSoundPaths(const Files& files, const Resources& resources,
                                           std::string_view key);

// Re-points paths that no longer exist at the built-in with the same tail below "/Sounds/".
std::vector<std::string> relocateSoundPaths(const Files& files,
                                            const std::vector<std::string>& paths,
                                            const std::vector<std::filesystem::path>& builtIns);

}  // namespace bellwick
