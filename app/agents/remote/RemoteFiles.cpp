#include "agents/remote/RemoteFiles.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "agents/remote/ShellWords.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

class RemoteFileErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "bellwick.remote-files"; }
    std::string message(int value) const override {
        switch (static_cast<RemoteFileError>(value)) {
            case RemoteFileError::connectionLost:
                return "the connection to the host broke off";
            case RemoteFileError::noAnswer:
                return "the host did not answer in time";
        }
        return "unknown remote file error";
    }
};

// Every script: messages in English, whose words name the error, and one way to report one.
constexpr std::string_view prelude =
    "LC_ALL=C; export LC_ALL\n"
    "fail() { printf 'error %s\\n' \"$1\"; exit 0; }\n"
    "kind() { if [ -f \"$1\" ]; then echo regular; elif [ -d \"$1\" ]; then echo directory; "
    "elif [ -e \"$1\" ]; then echo other; else echo missing; fi; }\n";

// Follows a symlink chain by hand, as the local disk does, leaving $p at the file it ends at.
constexpr std::string_view followLinks =
    "h=0\n"
    "while [ -L \"$p\" ]; do\n"
    "  h=$((h + 1)); [ \"$h\" -le 40 ] || fail 'Too many levels of symbolic links'\n"
    "  l=$(readlink -- \"$p\" 2>&1) || fail \"$l\"\n"
    "  case $l in /*) p=$l ;; *) p=$(dirname -- \"$p\")/$l ;; esac\n"
    "done\n";

// Inside "if [ ! -e "$p" ]": missing, unless what would hold it is a file and not a folder.
constexpr std::string_view missingOrNotAFolder =
    "  a=$p\n"
    "  while a=$(dirname -- \"$a\"); [ ! -e \"$a\" ] && [ \"$a\" != / ] && [ \"$a\" != . ]; do :; "
    "done\n"
    "  [ -e \"$a\" ] && [ ! -d \"$a\" ] && fail 'Not a directory'\n"
    "  echo missing; exit 0\n"
    "fi\n";

std::string assign(std::string_view name, const fs::path& path) {
    return std::string(name) + "=" + shellWord(path.string()) + "\n";
}

std::string octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%o", mode & 07777U);
    return text;
}

// What a script said: "ok" (with anything after its first line), "missing", or "error TEXT".
struct Answer {
    enum class Kind { ok, missing, error } kind = Kind::error;
    std::string rest;       // after the first line, for "ok"
    std::string firstLine;  // the whole first line
    std::error_code error;  // for "error"
};

Answer answer(const RemoteRun& run) {
    Answer result;
    if (run.outcome == RemoteRun::Outcome::unreachable) {
        result.error = RemoteFileError::connectionLost;
        return result;
    }
    if (run.outcome == RemoteRun::Outcome::timedOut) {
        result.error = RemoteFileError::noAnswer;
        return result;
    }
    const auto newline = run.out.find('\n');
    result.firstLine = run.out.substr(0, newline);
    if (newline != std::string::npos) result.rest = run.out.substr(newline + 1);
    if (run.status != 0) {
        // The script itself broke off (a read cut short, a shell that lacks something).
        result.error = RemoteFiles::errorFromMessage(run.err);
        return result;
    }
    if (result.firstLine == "ok" || result.firstLine.starts_with("ok ")) {
        result.kind = Answer::Kind::ok;
    } else if (result.firstLine == "missing") {
        result.kind = Answer::Kind::missing;
    } else if (result.firstLine.starts_with("error ")) {
        result.error = RemoteFiles::errorFromMessage(result.firstLine.substr(6));
    } else {
        result.error = std::make_error_code(std::errc::io_error);
    }
    return result;
}

std::error_code outcome(const RemoteRun& run) {
    auto said = answer(run);
    return said.kind == Answer::Kind::ok ? std::error_code() : said.error;
}

FileKind kindNamed(std::string_view word) {
    if (word == "regular") return FileKind::regular;
    if (word == "directory") return FileKind::directory;
    if (word == "missing") return FileKind::missing;
    return FileKind::other;
}

unsigned modeFrom(std::string_view digits) {
    unsigned mode = 0;
    for (const char c : digits) {
        if (c < '0' || c > '7') break;
        mode = mode * 8 + static_cast<unsigned>(c - '0');
    }
    return mode & 07777U;
}

}  // namespace

const std::error_category& remoteFileErrorCategory() {
    static const RemoteFileErrorCategory category;
    return category;
}

std::error_code make_error_code(RemoteFileError error) {
    return {static_cast<int>(error), remoteFileErrorCategory()};
}

std::error_code RemoteFiles::errorFromMessage(std::string_view message) {
    static const std::pair<std::string_view, int> known[] = {
        {"No such file or directory", ENOENT},
        {"Permission denied", EACCES},
        {"Operation not permitted", EPERM},
        {"Read-only file system", EROFS},
        {"No space left on device", ENOSPC},
        {"Disk quota exceeded", EDQUOT},
        {"Not a directory", ENOTDIR},
        {"Is a directory", EISDIR},
        {"File exists", EEXIST},
        {"Directory not empty", ENOTEMPTY},
        {"Too many levels of symbolic links", ELOOP},
        {"File too large", EFBIG},
        {"File name too long", ENAMETOOLONG},
        {"Invalid cross-device link", EXDEV},
    };
    if (message.find("Not a regular file") != std::string_view::npos)
        return FileError::notRegularFile;
    for (const auto& [words, code] : known)
        if (message.find(words) != std::string_view::npos) return {code, std::generic_category()};
    return std::make_error_code(std::errc::io_error);
}

FileRead RemoteFiles::read(const fs::path& path) const {
    const std::string script = std::string(prelude) + assign("p", path) +
                               "[ -d \"$p\" ] && fail 'Is a directory'\n"
                               "if [ ! -e \"$p\" ]; then\n" +
                               std::string(missingOrNotAFolder) +
                               "[ -f \"$p\" ] || fail 'Not a regular file'\n"
                               "[ -r \"$p\" ] || fail 'Permission denied'\n"
                               "n=$(wc -c 2>&1 < \"$p\") || fail \"$n\"\n"
                               "[ \"$n\" -le " +
                               std::to_string(sizeCap) +
                               " ] || fail 'File too large'\n"
                               "echo ok\n"
                               "exec cat -- \"$p\"\n";
    auto said = answer(shell_.run(script));
    FileRead result;
    switch (said.kind) {
        case Answer::Kind::ok:
            result.status = FileRead::Status::ok;
            result.bytes = std::move(said.rest);
            break;
        case Answer::Kind::missing:
            result.status = FileRead::Status::missing;
            result.error = std::make_error_code(std::errc::no_such_file_or_directory);
            break;
        case Answer::Kind::error:
            result.status = FileRead::Status::unreadable;
            result.error = said.error;
            break;
    }
    return result;
}

std::error_code RemoteFiles::writeAtomically(const fs::path& path, std::string_view bytes,
                                             const WriteOptions& options) {
    const std::string script =
        std::string(prelude) + assign("p", path) + std::string(followLinks) +
        "if [ -e \"$p\" ]; then\n"
        "  m=$(stat -c %a -- \"$p\" 2>&1) || fail \"$m\"\n"
        "  o=$(stat -c %u:%g -- \"$p\" 2>&1) || fail \"$o\"\n"
        "else m=" +
        octal(options.newMode) +
        "; o=; fi\n"
        "t=$(mktemp -- \"$p.tmp-XXXXXX\" 2>&1) || fail \"$t\"\n"
        "e=$( { cat > \"$t\"; } 2>&1 ) || { rm -f -- \"$t\"; fail \"$e\"; }\n"
        "[ \"$(wc -c < \"$t\")\" -eq " +
        std::to_string(bytes.size()) +
        " ] || { rm -f -- \"$t\"; fail 'Input/output error'; }\n"
        "e=$(chmod -- \"$m\" \"$t\" 2>&1) || { rm -f -- \"$t\"; fail \"$e\"; }\n"
        // Keeping the owner needs privileges we may lack; the file is ours then.
        "[ -n \"$o\" ] && [ \"$o\" != \"$(id -u):$(id -g)\" ] && chown -- \"$o\" \"$t\" "
        "2>/dev/null\n"
        "sync -- \"$t\" 2>/dev/null\n"
        "e=$(mv -f -- \"$t\" \"$p\" 2>&1) || { rm -f -- \"$t\"; fail \"$e\"; }\n"
        "sync -- \"$(dirname -- \"$p\")\" 2>/dev/null\n"
        "echo ok\n";
    return outcome(shell_.run(script, bytes));
}

FileStatus RemoteFiles::status(const fs::path& path) const {
    const std::string script = std::string(prelude) + assign("p", path) +
                               "if [ -e \"$p\" ]; then\n"
                               "  k=$(kind \"$p\")\n"
                               "  m=$(stat -L -c %a -- \"$p\" 2>&1) || fail \"$m\"\n"
                               "  echo \"ok $k $m\"\n"
                               "else echo missing; fi\n";
    auto said = answer(shell_.run(script));
    FileStatus result;
    if (said.kind == Answer::Kind::error) {
        result.error = said.error;
    } else if (said.kind == Answer::Kind::ok) {
        const std::string_view line = std::string_view(said.firstLine).substr(3);
        const auto space = line.find(' ');
        result.kind = kindNamed(line.substr(0, space));
        if (space != std::string_view::npos) result.mode = modeFrom(line.substr(space + 1));
    }
    return result;
}

DirectoryListing RemoteFiles::list(const fs::path& folder) const {
    const std::string script = std::string(prelude) + assign("d", folder) +
                               "[ -e \"$d\" ] || fail 'No such file or directory'\n"
                               "[ -d \"$d\" ] || fail 'Not a directory'\n"
                               "[ -r \"$d\" ] || fail 'Permission denied'\n"
                               "echo ok\n"
                               "for f in \"$d\"/* \"$d\"/.[!.]* \"$d\"/..?*; do\n"
                               "  [ -e \"$f\" ] || [ -L \"$f\" ] || continue\n"
                               "  if [ -L \"$f\" ]; then s=1; else s=0; fi\n"
                               "  k=$(kind \"$f\")\n"
                               "  printf '%s %s %s\\000' \"$s\" \"$k\" \"${f##*/}\"\n"
                               "done\n";
    auto said = answer(shell_.run(script));
    DirectoryListing listing;
    if (said.kind != Answer::Kind::ok) {
        listing.error = said.error;
        return listing;
    }
    for (const std::string_view record : fieldsOf(said.rest, '\0')) {
        const auto first = record.find(' ');
        const auto second = record.find(' ', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) continue;
        DirectoryEntry entry;
        entry.symlink = record.substr(0, first) == "1";
        entry.kind = kindNamed(record.substr(first + 1, second - first - 1));
        entry.path = folder / std::string(record.substr(second + 1));
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

std::error_code RemoteFiles::createDirectories(const fs::path& folder) {
    return outcome(shell_.run(std::string(prelude) + assign("d", folder) +
                              "e=$(mkdir -p -- \"$d\" 2>&1) || fail \"$e\"\n"
                              "echo ok\n"));
}

std::error_code RemoteFiles::copy(const fs::path& from, const fs::path& to,
                                  std::optional<unsigned> mode) {
    const std::string script =
        std::string(prelude) + assign("f", from) + assign("t", to) +
        "[ -e \"$f\" ] || fail 'No such file or directory'\n"
        "[ -f \"$f\" ] || fail 'Not a regular file'\n" +
        (mode ? "m=" + octal(*mode) + "\n"
              : std::string("m=$(stat -L -c %a -- \"$f\" 2>&1) || fail \"$m\"\n")) +
        // What is at `to` goes first, so the copy never writes through a link or into a device.
        "if [ -e \"$t\" ] || [ -L \"$t\" ]; then e=$(rm -f -- \"$t\" 2>&1) || fail \"$e\"; fi\n"
        "e=$( { (set -C; umask 077; cat -- \"$f\" > \"$t\"); } 2>&1 ) || "
        "{ rm -f -- \"$t\"; fail \"$e\"; }\n"
        "e=$(chmod -- \"$m\" \"$t\" 2>&1) || { rm -f -- \"$t\"; fail \"$e\"; }\n"
        "sync -- \"$t\" 2>/dev/null\n"
        "echo ok\n";
    return outcome(shell_.run(script));
}

std::error_code RemoteFiles::rename(const fs::path& from, const fs::path& to, IfExists ifExists) {
    std::string script = std::string(prelude) + assign("f", from) + assign("t", to) +
                         "[ -e \"$f\" ] || [ -L \"$f\" ] || fail 'No such file or directory'\n"
                         // mv would move the file into a folder of that name.
                         "[ -d \"$t\" ] && [ ! -L \"$t\" ] && fail 'Is a directory'\n";
    if (ifExists == IfExists::fail)
        // A hard link cannot replace what is there; where there are none, look first.
        script +=
            "if e=$(ln -- \"$f\" \"$t\" 2>&1); then rm -f -- \"$f\"; echo ok; exit 0; fi\n"
            "case $e in *'File exists'*) fail 'File exists' ;; esac\n"
            "if [ -e \"$t\" ] || [ -L \"$t\" ]; then fail 'File exists'; fi\n";
    script +=
        "e=$(mv -f -- \"$f\" \"$t\" 2>&1) || fail \"$e\"\n"
        "echo ok\n";
    return outcome(shell_.run(script));
}

std::error_code RemoteFiles::remove(const fs::path& path) {
    return outcome(shell_.run(std::string(prelude) + assign("p", path) +
                              "if [ -d \"$p\" ] && [ ! -L \"$p\" ]; then\n"
                              "  e=$(rmdir -- \"$p\" 2>&1) || fail \"$e\"\n"
                              "elif [ -e \"$p\" ] || [ -L \"$p\" ]; then\n"
                              "  e=$(rm -f -- \"$p\" 2>&1) || fail \"$e\"\n"
                              "fi\n"
                              "echo ok\n"));
}

}  // namespace bellwick
