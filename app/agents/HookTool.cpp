#include "agents/HookTool.h"

#include <random>
#include <string>

#include "agents/HookGroups.h"

namespace bellwick {
namespace fs = std::filesystem;

namespace {

fs::path temporarySibling(const fs::path& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-";
    name += std::to_string(rng() & 0xffffffU);
    return target.parent_path() / name;
}

}  // namespace

HookTool::HookTool(const FileLocations& locations) : locations_(locations) {}

fs::path HookTool::installedPath() const {
    return locations_.home() / ".bellwick" / "bin" / std::string(hookgroups::marker);
}

HookResult HookTool::install() const {
    auto source = locations_.auxiliaryExecutable(hookgroups::marker);
    if (!source) return MissingHookTool{};

    const auto target = installedPath();
    if (!target.is_absolute())
        return PlatformError{std::make_error_code(std::errc::no_such_file_or_directory), target};
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return PlatformError{ec, target.parent_path()};

    const auto temp = temporarySibling(target);
    auto fail = [&](std::error_code error, const fs::path& path) -> HookResult {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return PlatformError{error, path};
    };
    fs::copy_file(*source, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(ec, *source);
    fs::permissions(temp, static_cast<fs::perms>(0755), fs::perm_options::replace, ec);
    if (ec) return fail(ec, target);
    fs::rename(temp, target, ec);
    if (ec) return fail(ec, target);
    return std::nullopt;
}

}  // namespace bellwick
