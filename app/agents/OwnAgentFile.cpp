/*
 * Writes, removes and looks for one whole file, deciding from its bytes whether it is the tool's.
 * Each operation reads the file first and acts on that read, and a backup must succeed before
 * differing content is replaced or removed. An unreadable file ends in an error, not in a change.
 */
#include "agents/OwnAgentFile.h"

#include "agents/HookFile.h"
#include "agents/HookGroups.h"

namespace bellwick {
namespace fs = std::filesystem;

namespace {

// A plain, case-sensitive search for the tool's file name anywhere in the file. The capitalised
// name in a heading comment does not match; the command or path that starts the tool does.
bool runsTheTool(std::string_view bytes) {
    return bytes.find(hookgroups::marker) != std::string_view::npos;
}

}  // namespace

OwnAgentFile::OwnAgentFile(Files& files, fs::path path, Rules rules)
    : files_(files), path_(std::move(path)), rules_(std::move(rules)) {}

fs::path OwnAgentFile::backupPath() const { return HookFile(files_, path_).backupPath(); }

HookResult OwnAgentFile::install(std::string_view contents) const {
    if (!path_.is_absolute())
        return PlatformError{std::make_error_code(std::errc::no_such_file_or_directory), path_};
    const HookFile file(files_, path_);
    // The read is inside the retried step, so each attempt compares, backs up and writes from what
    // the file holds at that moment.
    return file.retried([&]() -> HookResult {
        const auto current = files_.read(path_);
        switch (current.status) {
            case FileRead::Status::unreadable:
                return PlatformError{
                    current.error ? current.error : std::make_error_code(std::errc::io_error),
                    path_};
            case FileRead::Status::ok:
                // Comes before the other checks, so installing twice writes nothing and makes no
                // backup.
                if (current.bytes == contents) return std::nullopt;
                // An empty file holds nothing of anyone's.
                if (rules_.keepsForeignFile && !current.bytes.empty() &&
                    !runsTheTool(current.bytes))
                    return OccupiedAgentFile{rules_.shownName};
                // What it held is replaced whole: only with a copy kept.
                if (auto error = file.backUp(current.bytes))
                    return PlatformError{error, backupPath()};
                break;
            case FileRead::Status::missing:
                break;
        }
        if (auto error = files_.createDirectories(path_.parent_path()))
            return PlatformError{error, path_.parent_path()};
        // The write is handed the state this attempt read, along with the mode for a new file.
        if (auto error = files_.writeAtomically(
                path_, contents, {.newMode = rules_.newMode, .expected = current.expected()}))
            return PlatformError{error, path_};
        return std::nullopt;
    });
}

HookResult OwnAgentFile::uninstall(std::string_view contents) const {
    // install() refuses such a path, so there is nothing of ours to remove and this counts as
    // success.
    if (!path_.is_absolute()) return std::nullopt;
    const auto current = files_.read(path_);
    switch (current.status) {
        case FileRead::Status::missing:
            return std::nullopt;
        case FileRead::Status::unreadable:
            return PlatformError{
                current.error ? current.error : std::make_error_code(std::errc::io_error), path_};
        case FileRead::Status::ok:
            break;
    }
    // Tested before any backup: a foreign file is neither copied nor removed, and the call still
    // succeeds.
    if (!runsTheTool(current.bytes)) return std::nullopt;
    // Removing it takes what the user added with it: only with a copy kept.
    if (current.bytes != contents)
        if (auto error = HookFile(files_, path_).backUp(current.bytes))
            return PlatformError{error, backupPath()};
    // Reached with the text exactly as written, where no copy is needed, or after the backup was
    // made.
    if (auto error = files_.remove(path_)) return PlatformError{error, path_};
    return std::nullopt;
}

HookPresence OwnAgentFile::presence() const {
    if (!path_.is_absolute()) return {};
    const auto current = files_.read(path_);
    switch (current.status) {
        case FileRead::Status::missing:
            return {};
        case FileRead::Status::unreadable:
            return {false, PlatformError{current.error, path_}};
        case FileRead::Status::ok:
            break;
    }
    return {runsTheTool(current.bytes), std::nullopt};
}

}  // namespace bellwick
