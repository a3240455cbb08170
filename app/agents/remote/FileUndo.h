#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace bellwick {

// A short fingerprint of a file's bytes, to tell later whether it is still as it was left.
std::string contentHash(std::string_view bytes);

// What setting up a host did to one file, to undo it exactly: the file as it was (its
// fingerprint, or none when there was none), as it was left, the backup that was beside it
// before, and the folders made for it.
struct FileChange {
    std::filesystem::path path;
    std::optional<std::string> before;
    std::string after;
    std::optional<std::string> backupBefore;
    std::vector<std::filesystem::path> createdFolders;  // outermost first
};

// A file looked at before a change, so the change can be recorded once it is made.
class FileBefore {
  public:
    // Up to `top`, the folders that do not exist yet are noted as ones the change would make.
    FileBefore(const Files& files, std::filesystem::path path, const std::filesystem::path& backup,
               const std::filesystem::path& top);

    bool readable() const { return readable_; }
    // What changed, once the change is made; none when the file is as it was.
    std::optional<FileChange> changeTo(const Files& files) const;

  private:
    std::filesystem::path path_;
    std::optional<std::string> bytes_;  // none: no file
    std::optional<std::string> backup_;
    std::vector<std::filesystem::path> missingFolders_;
    bool readable_ = true;
};

// How undoing a change went.
enum class UndoOutcome {
    restored,   // put back as it was before, byte for byte
    removed,    // there was none before
    fallback,   // it changed since: the fallback took out what was added
    untouched,  // gone already
    failed,
};

// Undoes the change. While the file is as it was left and its backup as it was made, the
// backup goes back in its place (and the backup goes, when there was none before); otherwise
// `fallback` takes out only what was added. The folders made for it go when they are empty.
// `error` says why it failed.
UndoOutcome undoChange(Files& files, const FileChange& change, const std::filesystem::path& backup,
                       const std::function<std::string()>& fallback, std::string& error);

}  // namespace bellwick
