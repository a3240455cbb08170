/*
 * Puts the hook tool at a fixed path under the home folder by copying it to a temporary name
 * beside the target and renaming that over it. Every failure comes back as a value with the path
 * it concerns, and an empty result means success.
 */
#include "agents/HookTool.h"

#include <random>
#include <string>

#include "agents/HookGroups.h"

namespace bellwick {
namespace fs = std::filesystem;

namespace {

// The name stays in the target's folder because a rename replaces a file in one step only within
// one file system. The mask keeps the random part below 16777216, as in .bellwick-hook.tmp-4711.
fs::path temporarySibling(const fs::path& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-";
    name += std::to_string(rng() & 0xffffffU);
    return target.parent_path() / name;
}

}  // namespace

HookTool::HookTool(const FileLocations& locations, Files& files)
    : locations_(locations), files_(files) {}

fs::path HookTool::installedPath() const {
    return locations_.home() / ".bellwick" / "bin" / std::string(hookgroups::marker);
}

HookResult HookTool::install() const {
    auto source = locations_.auxiliaryExecutable(hookgroups::marker);
    if (!source) return MissingHookTool{};

    const auto target = installedPath();
    if (!target.is_absolute())
        return PlatformError{std::make_error_code(std::errc::no_such_file_or_directory), target};
    if (auto error = files_.createDirectories(target.parent_path()))
        return PlatformError{error, target.parent_path()};

    const auto temp = temporarySibling(target);
    if (auto error = files_.copy(*source, temp, 0755)) {
        // A source that is there as a file was opened first: what failed was making the copy.
        const bool sourceFine =
            files_.status(*source).kind == FileKind::regular && error != std::errc::io_error;
        return PlatformError{error, sourceFine ? target.parent_path() : *source};
    }
    if (auto error = files_.rename(temp, target, IfExists::replace)) {
        (void)files_.remove(temp);
        // Reports why the rename failed; the result of the cleanup before it is dropped so that it
        // cannot hide that error.
        return PlatformError{error, target};
    }
    return std::nullopt;
}

}  // namespace bellwick
