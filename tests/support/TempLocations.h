#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/FileLocations.h"

namespace bellwick::test {

// The folders of a temp HOME; the hook tool is found where the test puts it.
class TempLocations final : public FileLocations {
  public:
    std::filesystem::path home() const override { return homeDir; }
    std::filesystem::path configHome() const override { return homeDir / ".config"; }
    std::optional<std::filesystem::path> applicationSupport() const override { return support; }
    std::optional<std::filesystem::path> resourceDirectory() const override { return resources; }
    std::optional<std::filesystem::path> auxiliaryExecutable(std::string_view) const override {
        return hookTool;
    }

    std::filesystem::path homeDir;
    std::optional<std::filesystem::path> support;
    std::optional<std::filesystem::path> resources;
    std::optional<std::filesystem::path> hookTool;
};

}  // namespace bellwick::test
