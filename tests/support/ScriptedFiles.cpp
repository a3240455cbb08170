/*
 * Puts a scripted failure check in front of the pass-through file adapter. The overridden
 * operations go through scripted(), which logs the call and looks for a matching failure; a match
 * comes back as an error in the operation's own result type, and otherwise the base class does the
 * work. Read and write also honour the two shorthand members, after the scripted failures.
 */
#include "support/ScriptedFiles.h"

namespace bellwick::test {

void ScriptedFiles::fail(Operation operation, std::error_code error, std::filesystem::path path) {
    failures_.push_back({operation, error, std::move(path)});
}

std::vector<ScriptedFiles::Call> ScriptedFiles::callsOf(Operation operation) const {
    // Copies the matches out under the lock, so the result stays valid while other threads go on
    // recording.
    std::lock_guard lock(mutex_);
    std::vector<Call> found;
    for (const auto& call : calls)
        if (call.operation == operation) found.push_back(call);
    return found;
}

std::error_code ScriptedFiles::scripted(Operation operation, const std::filesystem::path& path,
                                        const std::filesystem::path& to) const {
    std::lock_guard lock(mutex_);
    // Recorded before the failures are looked up, so a call that is made to fail counts too. The
    // lock ends with this method, so the disk work that follows runs outside it.
    calls.push_back({operation, path, to});
    for (const auto& failure : failures_) {
        if (failure.operation != operation) continue;
        // The first match in scripting order wins. A failure scripted for a rename on /b hits a
        // rename from /a to /b through `to`; operations with one path leave `to` empty and compare
        // `path` alone.
        if (failure.path.empty() || failure.path == path || (!to.empty() && failure.path == to))
            return failure.error;
    }
    return {};
}

FileRead ScriptedFiles::read(const std::filesystem::path& path) const {
    auto error = scripted(Operation::read, path);
    if (!error && unreadable && path == *unreadable)
        error = std::make_error_code(std::errc::permission_denied);
    if (error) return {FileRead::Status::unreadable, {}, error};
    return PassThroughFiles::read(path);
}

std::error_code ScriptedFiles::writeAtomically(const std::filesystem::path& path,
                                               std::string_view bytes,
                                               const WriteOptions& options) {
    writes.push_back(path);
    if (auto error = scripted(Operation::write, path)) return error;
    if (writeFailure) return writeFailure;
    return PassThroughFiles::writeAtomically(path, bytes, options);
}

FileStatus ScriptedFiles::status(const std::filesystem::path& path) const {
    // The kind says missing although the disk was not asked; the error is what tells a failed
    // status from an absent file.
    if (auto error = scripted(Operation::status, path)) return {FileKind::missing, 0, error};
    return PassThroughFiles::status(path);
}

DirectoryListing ScriptedFiles::list(const std::filesystem::path& folder) const {
    if (auto error = scripted(Operation::list, folder)) return {{}, error};
    return PassThroughFiles::list(folder);
}

std::error_code ScriptedFiles::createDirectories(const std::filesystem::path& folder) {
    if (auto error = scripted(Operation::createDirectories, folder)) return error;
    return PassThroughFiles::createDirectories(folder);
}

std::error_code ScriptedFiles::copy(const std::filesystem::path& from,
                                    const std::filesystem::path& to, std::optional<unsigned> mode) {
    if (auto error = scripted(Operation::copy, from, to)) return error;
    return PassThroughFiles::copy(from, to, mode);
}

std::error_code ScriptedFiles::rename(const std::filesystem::path& from,
                                      const std::filesystem::path& to, IfExists ifExists) {
    if (auto error = scripted(Operation::rename, from, to)) return error;
    return PassThroughFiles::rename(from, to, ifExists);
}

std::error_code ScriptedFiles::remove(const std::filesystem::path& path) {
    if (auto error = scripted(Operation::remove, path)) return error;
    return PassThroughFiles::remove(path);
}

}  // namespace bellwick::test
