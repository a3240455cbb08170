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
            return contents;
        case FileRead::Status::unreadable:
            contents.status = Contents::Status::unreadable;
            contents.error = read.error ? read.error : std::make_error_code(std::errc::io_error);
            return contents;
        case FileRead::Status::ok:
            break;
    }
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

std::error_code HookFile::backUp(const std::string& bytes) const {
    // A backup that is there already would keep its own mode.
    const auto backup = backupPath();
    (void)files_.remove(backup);
    unsigned mode = newFileMode;
    if (auto status = files_.status(path_); status.kind != FileKind::missing) mode = status.mode;
    return files_.writeAtomically(backup, bytes, {.newMode = mode});
}

HookResult HookFile::write(const nlohmann::ordered_json& root) const {
    auto bytes = hookgroups::serialise(root);
    if (!bytes) return PlatformError{std::make_error_code(std::errc::illegal_byte_sequence), path_};
    *bytes += '\n';
    return writeText(*bytes);
}

HookResult HookFile::writeText(const std::string& bytes) const {
    if (!path_.is_absolute())
        return PlatformError{std::make_error_code(std::errc::no_such_file_or_directory), path_};
    const auto folder = path_.parent_path();
    if (auto error = files_.createDirectories(folder)) return PlatformError{error, folder};
    if (auto error = files_.writeAtomically(path_, bytes, {.newMode = newFileMode}))
        return PlatformError{error, path_};
    return std::nullopt;
}

}  // namespace bellwick
