#pragma once

#include "platform/Files.h"

namespace bellwick {

class PosixFiles final : public Files {
  public:
    FileRead read(const std::filesystem::path& path) const override;
    std::error_code writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    const WriteOptions& options) override;
    FileStatus status(const std::filesystem::path& path) const override;
    DirectoryListing list(const std::filesystem::path& folder) const override;
    std::error_code createDirectories(const std::filesystem::path& folder) override;
    std::error_code copy(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::optional<unsigned> mode) override;
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           IfExists ifExists) override;
    std::error_code remove(const std::filesystem::path& path) override;
};

}  // namespace bellwick
