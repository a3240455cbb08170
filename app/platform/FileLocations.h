#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace bellwick {

class FileLocations {
  public:
    virtual ~FileLocations() = default;

    virtual std::filesystem::path home() const = 0;
    // $XDG_CONFIG_HOME, or ~/.config.
    virtual std::filesystem::path configHome() const = 0;
    // $XDG_DATA_HOME, or ~/.local/share; none when no home can be found.
    virtual std::optional<std::filesystem::path> applicationSupport() const = 0;
    // <exe>/../share/bellwick, when it exists.
    virtual std::optional<std::filesystem::path> resourceDirectory() const = 0;
    // <exe>/../libexec/bellwick/<name>, when it exists.
    virtual std::optional<std::filesystem::path> auxiliaryExecutable(
        std::string_view name) const = 0;
};

}  // namespace bellwick
