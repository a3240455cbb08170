#pragma once

#include "platform/linux/files/PosixFiles.h"

namespace bellwick::test {

// The real files adapter, as a base for fakes that change one operation or two.
class PassThroughFiles : public Files {
  public:
    FileRead read(const std::filesystem::path& path) const override { return real.read(path); }
    std::error_code writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    const WriteOptions& options) override {
        return real.writeAtomically(path, bytes, options);
    }
    FileStatus status(const std::filesystem::path& path) const override {
        return real.status(path);
    }
    DirectoryListing list(const std::filesystem::path& folder) const override {
        return real.list(folder);
    }
    std::error_code createDirectories(const std::filesystem::path& folder) override {
        return real.createDirectories(folder);
    }
    std::error_code copy(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::optional<unsigned> mode) override {
        return real.copy(from, to, mode);
    }
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           IfExists ifExists) override {
        return real.rename(from, to, ifExists);
    }
    std::error_code remove(const std::filesystem::path& path) override { return real.remove(path); }

    PosixFiles real;
};

}  // namespace bellwick::test
