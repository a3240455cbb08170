#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Files.h"

namespace bellwick {

class PosixFiles final : public Files {
  public:
    // A read from a file system that is not this machine's own (NFS, SMB, FUSE) runs on a
    // thread of its own and gives up after `answerLimit` with FileError::noAnswer; while it
    // still waits, later reads from that file system give up at once.
    explicit PosixFiles(std::chrono::milliseconds answerLimit = std::chrono::seconds(1));

    FileRead read(const std::filesystem::path& path) const override;
    FileRead readUpTo(const std::filesystem::path& path, std::uintmax_t limit) const override;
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

  private:
    FileRead readAway(const std::filesystem::path& path, std::uintmax_t limit) const;

    std::chrono::milliseconds answerLimit_;
    // Reads still waiting, by the type and point of the mount they wait on; shared with them.
    struct Waiting {
        std::mutex mutex;
        std::map<std::string, int> reads;
    };
    std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
};

}  // namespace bellwick
