#include "agents/HookFile.h"

#include "agents/HookGroups.h"
#include "agents/text/AgentFileText.h"

namespace bellwick {
namespace fs = std::filesystem;

namespace {
// Agent settings may hold tokens; a file we create is the user's alone.
constexpr unsigned newFileMode = 0600;
}  // namespace

HookFile::HookFile(Files& files, fs::path path, AgentFileSyntax syntax)
    : files_(files), path_(std::move(path)), syntax_(syntax) {}

// Appends to the whole name instead of replacing the extension: settings.json becomes
// settings.json.bellwick.bak in the same folder.
fs::path HookFile::backupPath() const {
    auto name = path_.filename();
    name += ".bellwick.bak";
    return path_.parent_path() / name;
}

HookFile::Contents HookFile::read() const {
    Contents contents;
    if (!path_.is_absolute()) {
        // Without a home folder the path would point into the working directory.
        contents.status = Contents::Status::unreadable;
        contents.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return contents;
    }
    auto read = files_.read(path_);
    switch (read.status) {
        case FileRead::Status::missing:
            contents.status = Contents::Status::missing;
            contents.found = read.expected();
            return contents;
        case FileRead::Status::unreadable:
            contents.status = Contents::Status::unreadable;
            contents.error = read.error ? read.error : std::make_error_code(std::errc::io_error);
            return contents;
        case FileRead::Status::ok:
            break;
    }
    contents.found = read.expected();
    contents.bytes = std::move(read.bytes);
    if (contents.bytes.empty()) {
        contents.status = Contents::Status::empty;
        return contents;
    }
    if (auto root = agentfile::parse(contents.bytes, syntax_)) {
        contents.status = Contents::Status::object;
        contents.root = std::move(*root);
    } else {
        contents.status = Contents::Status::invalid;
    }
    return contents;
}

std::error_code HookFile::backUp(const Contents& read) const {
    // A copy of what is no longer there would not be the file the write replaces.
    if (read.found) {
        const auto now = files_.read(path_);
        if (now.expected() != read.found) return FileError::changed;
    }
    return backUp(read.bytes);
}

std::error_code HookFile::backUp(const std::string& bytes) const {
    // A backup that is there already would keep its own mode; whatever takes its name in the
    // meantime stays.
    const auto backup = backupPath();
    (void)files_.remove(backup);
    unsigned mode = newFileMode;
    if (auto status = files_.status(path_); status.kind != FileKind::missing) mode = status.mode;
    return files_.writeAtomically(backup, bytes, {.newMode = mode, .expected = ExpectedFile{}});
}

HookResult HookFile::write(const nlohmann::ordered_json& root, const Contents& read) const {
    return write(root, read.found);
}

HookResult HookFile::write(const nlohmann::ordered_json& root) const {
    return write(root, std::nullopt);
}

HookResult HookFile::writeText(const std::string& bytes, const Contents& read) const {
    return writeText(bytes, read.found);
}

HookResult HookFile::writeText(const std::string& bytes) const {
    return writeText(bytes, std::nullopt);
}

HookResult HookFile::write(const nlohmann::ordered_json& root,
                           const std::optional<ExpectedFile>& expected) const {
    auto bytes = hookgroups::serialise(root);
    if (!bytes) return PlatformError{std::make_error_code(std::errc::illegal_byte_sequence), path_};
    *bytes += '\n';
    return writeText(*bytes, expected);
}

HookResult HookFile::writeText(const std::string& bytes,
                               const std::optional<ExpectedFile>& expected) const {
    if (!path_.is_absolute())
        return PlatformError{std::make_error_code(std::errc::no_such_file_or_directory), path_};
    const auto folder = path_.parent_path();
    if (auto error = files_.createDirectories(folder)) return PlatformError{error, folder};
    if (auto error =
            files_.writeAtomically(path_, bytes, {.newMode = newFileMode, .expected = expected})) {
        // The file itself is refused with the port's own reasons; a permission the system
        // denies is the folder's, where the replacement is made.
        if (error == std::errc::permission_denied) return PlatformError{error, folder};
        return PlatformError{error, path_};
    }
    return std::nullopt;
}

bool HookFile::changedMeanwhile(const HookResult& result) {
    const auto* platform = result ? result->platform() : nullptr;
    return platform && platform->code == FileError::changed;
}

HookResult HookFile::retried(const std::function<HookResult()>& operation) const {
    for (int attempt = 0; attempt < tries; ++attempt) {
        auto result = operation();
        if (!changedMeanwhile(result)) return result;
    }
    return PlatformError{FileError::keptChanging, path_};
}

}  // namespace bellwick
