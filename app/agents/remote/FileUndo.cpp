/*
 * Records what a change did to a file and later reverses it. A FileBefore must be made before the
 * change, since it holds the old bytes and the missing folders; changeTo() then compares them with
 * the file as it stands and gives a FileChange holding only hashes and paths. undoChange() uses
 * those hashes to choose between removing the file, restoring the backup and calling the fallback.
 */
#include "agents/remote/FileUndo.h"

#include <cstdint>
#include <cstdio>

namespace bellwick {
namespace {

namespace fs = std::filesystem;

// Gives none for a missing file as well as an unreadable one; only the latter clears `readable`,
// which the caller must set to true beforehand.
std::optional<std::string> bytesOf(const Files& files, const fs::path& path, bool& readable) {
    auto read = files.read(path);
    if (read.status == FileRead::Status::ok) return std::move(read.bytes);
    if (read.status == FileRead::Status::unreadable) readable = false;
    return std::nullopt;
}

std::optional<std::string> hashOf(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    return contentHash(*bytes);
}

}  // namespace

std::string contentHash(std::string_view bytes) {
    // FNV-1a over the bytes, and their count: enough to tell a file from its edits.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // Room enough: 16 hex digits, a dash, at most 20 digits for a 64-bit count and the closing
    // zero make 38.
    char text[48];
    std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(hash),
                  bytes.size());
    return text;
}

FileBefore::FileBefore(const Files& files, fs::path path, const fs::path& backup,
                       const fs::path& top)
    : path_(std::move(path)) {
    bytes_ = bytesOf(files, path_, readable_);
    bool backupReadable = true;
    backup_ = bytesOf(files, backup, backupReadable);
    // Walks upwards and stops at the first folder that is there. Inserting at the front puts the
    // outermost first: for top/a/b/file with only top there, the list is top/a, top/a/b.
    for (fs::path folder = path_.parent_path();
         folder != top && folder.has_relative_path() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        if (files.status(folder).kind != FileKind::missing) break;
        missingFolders_.insert(missingFolders_.begin(), folder);
    }
}

std::optional<FileChange> FileBefore::changeTo(const Files& files) const {
    bool readable = true;
    const auto now = bytesOf(files, path_, readable);
    // A file that is gone or cannot be read after the change also gives none, as there is no
    // content to record.
    if (now == bytes_ || !now) return std::nullopt;
    FileChange change;
    change.path = path_;
    change.before = hashOf(bytes_);
    change.after = contentHash(*now);
    change.backupBefore = hashOf(backup_);
    // Only folders that now exist are recorded, so the undo does not try to remove one that was
    // never made.
    for (const auto& folder : missingFolders_)
        if (files.status(folder).kind == FileKind::directory)
            change.createdFolders.push_back(folder);
    return change;
}

UndoOutcome undoChange(Files& files, const FileChange& change, const fs::path& backup,
                       const std::function<std::string()>& fallback, std::string& error) {
    // Goes innermost first, since a folder can only be empty once those inside it are gone.
    const auto removeFolders = [&] {
        for (auto it = change.createdFolders.rbegin(); it != change.createdFolders.rend(); ++it)
            (void)files.remove(*it);  // one the user filled meanwhile stays
    };
    bool readable = true;
    const auto now = bytesOf(files, change.path, readable);
    if (!readable) {
        error = change.path.string() + " cannot be read; it is left as it is";
        return UndoOutcome::failed;
    }
    if (!now) {
        removeFolders();
        return UndoOutcome::untouched;
    }
    // The hash still matching means nobody edited the file since, so replacing or deleting it
    // whole loses no later work.
    if (contentHash(*now) == change.after) {
        if (!change.before) {
            if (auto failed = files.remove(change.path)) {
                error = change.path.string() + ": " + failed.message();
                return UndoOutcome::failed;
            }
            removeFolders();
            return UndoOutcome::removed;
        }
        bool backupReadable = true;
        const auto saved = bytesOf(files, backup, backupReadable);
        // The backup is trusted only if it hashes to the earlier content; a missing or different
        // one leads to the fallback.
        if (saved && contentHash(*saved) == *change.before) {
            if (auto failed = files.writeAtomically(change.path, *saved, {})) {
                error = change.path.string() + ": " + failed.message();
                return UndoOutcome::failed;
            }
            if (!change.backupBefore) (void)files.remove(backup);
            return UndoOutcome::restored;
        }
    }
    // Reached when the file was edited since or the backup does not match. An empty string from
    // the fallback means success; other text becomes the error.
    if (auto failed = fallback(); !failed.empty()) {
        error = failed;
        return UndoOutcome::failed;
    }
    return UndoOutcome::fallback;
}

}  // namespace bellwick
