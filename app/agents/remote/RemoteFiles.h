#pragma once

#include <system_error>

#include "platform/Files.h"
#include "platform/RemoteShell.h"

namespace bellwick {

// Errors of a disk that is reached over a connection.
enum class RemoteFileError { connectionLost = 1, noAnswer };
const std::error_category& remoteFileErrorCategory();
std::error_code make_error_code(RemoteFileError error);

// Another machine's disk as the file port: each call is one small POSIX sh script on the host,
// its paths as quoted words (shellWord), so no path can run anything there. The same rules as
// the local disk hold: a file is replaced through a temporary file in its folder and a rename,
// keeping its permission bits (and owner, where the host lets us), a file kept as a symlink
// stays one, and a file that is not regular, too large or unreadable is never read as if it
// were empty.
class RemoteFiles final : public Files {
  public:
    // Larger files are refused rather than carried over the connection.
    static constexpr std::size_t sizeCap = 16U << 20U;

    explicit RemoteFiles(RemoteShell& shell) : shell_(shell) {}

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

    // The error a host's own words stand for ("mkdir: cannot create directory 'x': Permission
    // denied"); an input/output error when they name none.
    static std::error_code errorFromMessage(std::string_view message);

  private:
    RemoteShell& shell_;
};

}  // namespace bellwick

template <>
struct std::is_error_code_enum<bellwick::RemoteFileError> : std::true_type {};
