#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bellwick::test {

// A clip the sounds' manifest lists: where it goes and, for spoken clips, the words it says.
struct ManifestClip {
    std::string folder;
    std::string file;
    std::string text;  // empty for synthesised clips
};

// Every clip of resources/sounds/manifest.tsv, in its order; empty when it cannot be read.
std::vector<ManifestClip> readManifestClips(const std::filesystem::path& manifest);

}  // namespace bellwick::test
