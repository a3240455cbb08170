#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/FileLocations.h"

namespace bellwick {

// Home and XDG base directories from the environment, resources and helper programs relative
// to the running executable (<exe>/../share/bellwick, <exe>/../libexec/bellwick), so a build
// tree behaves like an installed copy.
class XdgFileLocations final : public FileLocations {
  public:
    using Environment = std::map<std::string, std::string>;

    // The process environment and /proc/self/exe.
    XdgFileLocations();
    XdgFileLocations(std::filesystem::path executable, Environment environment);

    std::filesystem::path home() const override;
    std::filesystem::path configHome() const override;
    std::optional<std::filesystem::path> applicationSupport() const override;
    std::optional<std::filesystem::path> resourceDirectory() const override;
    std::optional<std::filesystem::path> auxiliaryExecutable(std::string_view name) const override;

    const std::filesystem::path& executable() const { return executable_; }

    static std::filesystem::path runningExecutable();
    static Environment processEnvironment();
    // One variable of the process environment; none when it is unset.
    static std::optional<std::string> variable(std::string_view name);

  private:
    std::optional<std::filesystem::path> absoluteVariable(const std::string& name) const;

    std::filesystem::path executable_;
    Environment environment_;
    std::filesystem::path home_;
};

}  // namespace bellwick
