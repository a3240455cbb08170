/*
 * Works out where configuration, data, resources and helper programs lie. The constructor stores
 * the executable's path and a copy of the environment and settles the home folder once, so later
 * changes to the process environment do not reach the lookups. Absolute XDG variables win over
 * folders under home, while resources and helpers are found from the executable and returned only
 * when they exist.
 */
#include "platform/linux/files/XdgFileLocations.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace fs = std::filesystem;

namespace bellwick {
namespace {

fs::path passwordHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure; the buffer is then 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return of 0 and a null result, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

std::optional<fs::path> existing(const fs::path& p, bool wantDirectory) {
    std::error_code ec;
    auto status = fs::status(p, ec);
    if (ec) return std::nullopt;
    if (wantDirectory ? !fs::is_directory(status) : !fs::is_regular_file(status))
        return std::nullopt;
    // Where no links are involved, /usr/bin/../share/bellwick becomes /usr/share/bellwick.
    auto canonical = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

}  // namespace

XdgFileLocations::XdgFileLocations()
    : XdgFileLocations(runningExecutable(), processEnvironment()) {}

XdgFileLocations::XdgFileLocations(fs::path executable, Environment environment)
    : executable_(std::move(executable)), environment_(std::move(environment)) {
    // A relative home would make every file relative to wherever the program was started.
    auto it = environment_.find("HOME");
    if (it != environment_.end() && fs::path(it->second).is_absolute())
        home_ = it->second;
    else
        home_ = passwordHome();
}

fs::path XdgFileLocations::runningExecutable() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

XdgFileLocations::Environment XdgFileLocations::processEnvironment() {
    Environment env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        // Split at the first equals sign, A=b=c gives A the value b=c. Of two entries with one
        // name, emplace keeps the first.
        env.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    return env;
}

// XDG base directories: a relative value is invalid and must be ignored.
std::optional<fs::path> XdgFileLocations::absoluteVariable(const std::string& name) const {
    auto it = environment_.find(name);
    if (it == environment_.end() || it->second.empty()) return std::nullopt;
    fs::path p(it->second);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

fs::path XdgFileLocations::home() const { return home_; }

fs::path XdgFileLocations::configHome() const {
    if (auto p = absoluteVariable("XDG_CONFIG_HOME")) return *p;
    return home_ / ".config";
}

std::optional<fs::path> XdgFileLocations::applicationSupport() const {
    if (auto p = absoluteVariable("XDG_DATA_HOME")) return *p;
    // Without a home the result would be the relative .local/share.
    if (home_.empty()) return std::nullopt;
    return home_ / ".local" / "share";
}

std::optional<fs::path> XdgFileLocations::resourceDirectory() const {
    if (executable_.empty()) return std::nullopt;
    return existing(executable_.parent_path() / ".." / "share" / "bellwick", true);
}

std::optional<fs::path> XdgFileLocations::auxiliaryExecutable(std::string_view name) const {
    // A slash could lead out of the folder: ../x climbs, and an absolute name would replace the
    // whole path when joined.
    if (executable_.empty() || name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    return existing(executable_.parent_path() / ".." / "libexec" / "bellwick" / std::string(name),
                    false);
}

}  // namespace bellwick
