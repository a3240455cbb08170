#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/PassThroughFiles.h"

namespace bellwick::test {

// The real files adapter, with failures a test scripts: an operation on a path, or on any
// path, fails with the given error without touching the disk. Every call is recorded. Script
// failures while no other thread uses it; the calls may come from several.
class ScriptedFiles final : public PassThroughFiles {
  public:
    enum class Operation { read, write, status, list, createDirectories, copy, rename, remove };
    struct Call {
        Operation operation;
        std::filesystem::path path;
        std::filesystem::path to;  // of a copy or a rename
        bool operator==(const Call&) const = default;
    };

    // From now on. For a copy or a rename either end matches; an empty path matches any.
    void fail(Operation operation, std::error_code error, std::filesystem::path path = {});
    void clearFailures() { failures_.clear(); }
    std::vector<Call> callsOf(Operation operation) const;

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

    // Shorthands: a read of this file fails as permission denied; every atomic write fails.
    std::optional<std::filesystem::path> unreadable;
    std::error_code writeFailure;
    std::vector<std::filesystem::path> writes;  // the atomic writes asked for
    mutable std::vector<Call> calls;

  private:
    struct Failure {
        Operation operation;
        std::error_code error;
        std::filesystem::path path;
    };
    std::error_code scripted(Operation operation, const std::filesystem::path& path,
                             const std::filesystem::path& to = {}) const;

    std::vector<Failure> failures_;
    mutable std::mutex mutex_;  // for the calls
};

}  // namespace bellwick::test
