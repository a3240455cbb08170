/*
 * Keeps a desktop entry in the autostart folder: writes it, removes it, reads back whether it is
 * in force, and points it at another program. On writing, values that hold the program's path go
 * through escapeString, the Exec one after the quoting of execArgument. On reading, lines go
 * through trimmed and keyValue, and unescapeString undoes the escapes of TryExec. The object holds
 * only paths, so status and repointEntryFromBuildTree read the file afresh on each call.
 */
#include "platform/linux/session/XdgAutostartLoginItem.h"

#include <unistd.h>

#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace bellwick {
namespace {

// The escapes of a desktop entry's string values.
std::string escapeString(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One Exec argument: always quoted, with ", `, $ and \ escaped inside the quotes, and % doubled
// so it is no field code; then written with the string escapes.
std::string execArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Two layers, in this order: the path /opt/a$b becomes "/opt/a\$b" by the quoting, then
    // "/opt/a\\$b" by the string escapes. A reader undoes them in reverse.
    return escapeString(quoted);
}

// The string escapes undone: \s, \n, \t, \r and \\.
std::string unescapeString(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and stays as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            // Covers the doubled backslash, and an unknown escape too, which loses its backslash:
            // \x reads as x.
            default:
                out += value[i];
        }
    }
    return out;
}

// Returns a view into the caller's buffer, which must outlive it. A carriage return goes only from
// the end, so lines ending in CRLF still match.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The value of a key=value line, when the line is one.
std::optional<std::pair<std::string_view, std::string_view>> keyValue(std::string_view text) {
    // The first equals sign splits the line, so a value may hold more of them: A=b=c gives A and
    // b=c.
    auto eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::pair{trimmed(text.substr(0, eq)), trimmed(text.substr(eq + 1))};
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(Files& files, const fs::path& configHome,
                                             fs::path executable)
    : files_(files),
      file_(configHome / "autostart" / "bellwick.desktop"),
      executable_(std::move(executable)) {}

std::string XdgAutostartLoginItem::desktopEntry(const fs::path& executable) {
    std::string out;
    out += "[Desktop Entry]\n";
    out += "Type=Application\n";
    out += "Version=1.0\n";  // the newest the validators of Debian 12 know
    out += "Name=Bellwick\n";
    out +=
        "Comment=Plays funny voice clips when your laptop or your coding agents have something to "
        "say\n";
    out += "Exec=" + execArgument(executable.string()) + "\n";
    // A bare path and no command line, so it takes the string escapes without the quotes. Both
    // readers below learn the entry's program from this key, not from Exec.
    out += "TryExec=" + escapeString(executable.string()) + "\n";
    out += "Icon=bellwick\n";
    out += "Terminal=false\n";
    out += "StartupNotify=false\n";
    out += "X-GNOME-Autostart-enabled=true\n";
    // The tray item needs the panel; give it a moment and tell the desktops so.
    out += "X-GNOME-Autostart-Delay=5\n";
    out += "X-KDE-autostart-after=panel\n";
    out += "X-LXQt-Need-Tray=true\n";
    return out;
}

bool XdgAutostartLoginItem::registerItem() {
    if (executable_.empty()) return false;
    std::error_code ec;
    // The error is not looked at here: without the folder the write below cannot succeed, and that
    // is what decides.
    fs::create_directories(file_.parent_path(), ec);
    if (files_.writeAtomically(file_, desktopEntry(executable_), {.newMode = 0644})) return false;
    // Reads the entry back, so a written file still gives false when its program cannot be
    // executed.
    return status() == LoginItemStatus::enabled;
}

bool XdgAutostartLoginItem::unregisterItem() {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so unregistering twice succeeds both
    // times.
    fs::remove(file_, ec);
    return !ec;
}

bool XdgAutostartLoginItem::inBuildTree(const fs::path& executable) {
    std::error_code ec;
    // For /src/build/bin/bellwick the tree is /src/build, and the cache file is looked for there.
    const auto tree = executable.parent_path().parent_path();
    return executable.parent_path().filename() == "bin" &&
           fs::is_regular_file(tree / "CMakeCache.txt", ec);
}

bool XdgAutostartLoginItem::repointEntryFromBuildTree() {
    if (executable_.empty() || inBuildTree(executable_)) return false;
    auto read = files_.read(file_);
    if (read.status != FileRead::Status::ok) return false;
    // Lines as they are, each with its end; only the main group's Exec and TryExec change.
    std::string out;
    std::optional<fs::path> program;
    bool inMainGroup = false;
    // A view into read.bytes, as are the lines cut from it, so read has to live until the loop is
    // done.
    std::string_view rest = read.bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // The last line may lack its newline and is then taken whole, which also ends the loop.
        const auto lineEnd = end == std::string_view::npos ? rest.size() : end + 1;
        std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(lineEnd);
        // Used only to recognise the line; what gets copied is the untrimmed original, so spacing
        // and line ends survive.
        const auto text = trimmed(line.substr(0, line.find('\n')));
        // Any group header switches the flag, so an Exec under another group, such as a desktop
        // action, is copied unchanged.
        if (!text.empty() && text.front() == '[') inMainGroup = text == "[Desktop Entry]";
        const auto pair =
            inMainGroup && !text.empty() && text.front() != '#' ? keyValue(text) : std::nullopt;
        if (pair && pair->first == "TryExec") {
            program = fs::path(unescapeString(pair->second));
            out += "TryExec=" + escapeString(executable_.string()) + "\n";
        } else if (pair && pair->first == "Exec") {
            out += "Exec=" + execArgument(executable_.string()) + "\n";
        } else {
            out += line;
        }
    }
    // Only an entry whose program is known: a build's, or gone with a moved checkout.
    if (!program || program->is_relative() || *program == executable_) return false;
    std::error_code ec;
    // The old program decides: one in a build tree is replaced even if it still exists, one
    // elsewhere only when it is gone. Nothing has been written up to here, so the early returns
    // leave the file untouched.
    if (!inBuildTree(*program) && fs::exists(*program, ec)) return false;
    return !files_.writeAtomically(file_, out, {.newMode = 0644});
}

LoginItemStatus XdgAutostartLoginItem::status() const {
    auto read = files_.read(file_);
    if (read.status == FileRead::Status::missing) return LoginItemStatus::notRegistered;
    if (read.status == FileRead::Status::unreadable) {
        // The desktop cannot read it either.
        return LoginItemStatus::notRegistered;
    }
    std::istringstream lines(read.bytes);
    std::string line;
    bool inMainGroup = false;
    std::string tryExec;
    while (std::getline(lines, line)) {
        auto text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        // Keys count only under the main group; those before the first header or in other groups
        // are passed over.
        if (text.front() == '[') {
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const auto pair = keyValue(text);
        if (!pair) continue;
        const auto [key, value] = *pair;
        // Either key switches the entry off wherever it stands in the group, so the scan can stop
        // at once.
        if (key == "Hidden" && value == "true") return LoginItemStatus::notRegistered;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return LoginItemStatus::notRegistered;
        // Kept until the whole group is read, as a later Hidden may still decide. Only an absolute
        // path is checked below; a bare name or no TryExec leaves the entry enabled.
        if (key == "TryExec") tryExec = unescapeString(value);
    }
    // Desktops skip an entry whose program is gone, as when the application was moved.
    if (!tryExec.empty() && tryExec.front() == '/' && ::access(tryExec.c_str(), X_OK) != 0)
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

}  // namespace bellwick
