/*
 * Checks the autostart entry against real files in temporary folders: registering writes a
 * .desktop file, unregistering deletes it, and the status is read back from what that file says.
 * Tests also write entries by hand, to play the part of a desktop's settings or of an entry left
 * by another copy of the program, and then ask the item about them. Several expectations are built
 * with desktopEntry() itself, so its quoting is pinned down separately with literal strings. The
 * last test hands the written entries to desktop-file-validate where that is installed.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <memory>

#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/session/XdgAutostartLoginItem.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

// A program the entry can point at.
fs::path program(const test::TempDir& dir, const std::string& relative) {
    auto file = dir.write(relative, "#!/bin/sh\n");
    fs::permissions(file, fs::perms(0755));
    return file;
}

// The value of a key, or an empty string when the key is missing. The leading newline keeps Exec
// from matching inside TryExec, but also means that a key on the very first line is not found.
std::string line(const std::string& text, const std::string& key) {
    auto at = text.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    // Skips the newline, the key and the equals sign. In "[Desktop Entry]\nType=Application\n" the
    // newline is at 15, so the value starts at 15 + 4 + 2 = 21 and runs 11 characters to the
    // newline at 32.
    at += key.size() + 2;
    return text.substr(at, text.find('\n', at) - at);
}

TEST(XdgAutostartLoginItem, RegisterWritesTheEntryAndUnregisterDeletesIt) {
    test::TempDir config;
    PosixFiles files;
    const auto exe = program(config, "opt/bell wick/bin/bellwick");
    XdgAutostartLoginItem item(files, config.path(), exe);
    EXPECT_EQ(item.file(), config.path() / "autostart/bellwick.desktop");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    EXPECT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    auto text = files.read(item.file()).bytes;
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
    EXPECT_EQ(line(text, "Type"), "Application");
    EXPECT_EQ(line(text, "Exec"), std::string(R"(")").append(exe.string()).append(R"(")"));
    EXPECT_EQ(line(text, "TryExec"), exe.string());
    EXPECT_EQ(line(text, "X-KDE-autostart-after"), "panel");
    EXPECT_EQ(line(text, "X-LXQt-Need-Tray"), "true");
    EXPECT_FALSE(line(text, "X-GNOME-Autostart-Delay").empty());
    EXPECT_EQ(fs::status(item.file()).permissions() & fs::perms::all, fs::perms(0644));

    EXPECT_TRUE(item.unregisterItem());
    EXPECT_FALSE(fs::exists(item.file()));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    // With the file already gone, unregistering still counts as a success.
    EXPECT_TRUE(item.unregisterItem());
}

TEST(XdgAutostartLoginItem, EntryTheDesktopWasToldToSkipIsNotEnabled) {
    test::TempDir config;
    PosixFiles files;
    const auto exe = program(config, "bin/bell wick");
    const auto notExecutable = config.write("bin/plain", "");
    XdgAutostartLoginItem item(files, config.path(), exe);
    // Hidden counts only inside the [Desktop Entry] group, with spaces around the value allowed,
    // and not in a comment or another group. In TryExec, \s stands for a space, so bell\swick
    // names the program made above as "bell wick". A path must lead to an executable file, while
    // the bare name bellwick counts as enabled.
    const std::vector<std::pair<std::string, LoginItemStatus>> cases{
        {"[Desktop Entry]\nExec=bellwick\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nHidden=true\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nHidden = true \n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nHidden=false\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\n[Other]\nHidden=true\n", LoginItemStatus::enabled},
        {"# Hidden=true\n[Desktop Entry]\n", LoginItemStatus::enabled},
        // Desktops skip an entry whose program is gone or cannot run.
        {"[Desktop Entry]\nTryExec=" + exe.string() + "\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nTryExec=" + (config.path() / "bin/bell\\swick").string() + "\n",
         LoginItemStatus::enabled},
        {"[Desktop Entry]\nTryExec=" + (config.path() / "gone/bellwick").string() + "\n",
         LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nTryExec=" + notExecutable.string() + "\n",
         LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nTryExec=bellwick\n", LoginItemStatus::enabled},
    };
    for (const auto& [text, status] : cases) {
        config.write("autostart/bellwick.desktop", text);
        EXPECT_EQ(item.status(), status) << text;
    }
    EXPECT_TRUE(item.registerItem());  // turning it on again replaces the hidden entry
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST(XdgAutostartLoginItem, ExecQuotesReservedCharacters) {
    // Two layers of escaping add up. Quoting puts a backslash before $, ", ` and \, and the
    // desktop file's string rules then double each backslash: $HOME becomes \\$HOME, and a single
    // backslash becomes four. A percent sign would start a field code, so 100% is written 100%%.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/usr/bin/bellwick", R"("/usr/bin/bellwick")"},
        {"/a b/$HOME/100%/x", R"("/a b/\\$HOME/100%%/x")"},
        {"/q\"u`o/back\\slash", R"("/q\\"u\\`o/back\\\\slash")"},
    };
    for (const auto& [exe, exec] : cases)
        EXPECT_EQ(line(XdgAutostartLoginItem::desktopEntry(exe), "Exec"), exec) << exe;
}

TEST(XdgAutostartLoginItem, AnEntryOfABuildTreeIsRepointedAtTheInstalledProgram) {
    test::TempDir dir;
    PosixFiles files;
    const auto installed = program(dir, "usr/bin/bellwick");
    dir.write("checkout/build/release/CMakeCache.txt", "");
    const auto built = program(dir, "checkout/build/release/bin/bellwick");
    const auto other = program(dir, "opt/bellwick/bin/bellwick");
    // This path is never created, so there is no CMakeCache.txt beside it to find, yet an entry
    // naming it must still be repointed.
    const auto gone = dir.path() / "moved-away/build/release/bin/bellwick";
    const auto entryOf = [](const fs::path& exe) {
        return XdgAutostartLoginItem::desktopEntry(exe);
    };
    struct Case {
        const char* what;
        std::string entry;
        fs::path running;
        bool repointed;
        std::string after;  // the entry afterwards; empty: as it was
    };
    // Repointing may change only what names the program: the added Hidden line has to survive it.
    const std::string hidden = entryOf(built) + "Hidden=true\n";
    const std::vector<Case> cases{
        {"a build's entry", entryOf(built), installed, true, entryOf(installed)},
        {"a moved checkout's entry", entryOf(gone), installed, true, entryOf(installed)},
        // What the desktop or the user set stays: the entry stays off.
        {"a build's entry the desktop hides", hidden, installed, true,
         entryOf(installed) + "Hidden=true\n"},
        {"the installed program's own entry", entryOf(installed), installed, false, ""},
        {"another installed copy's entry", entryOf(other), installed, false, ""},
        {"started from a build tree itself", entryOf(gone), built, false, ""},
        {"no TryExec to tell the program", "[Desktop Entry]\nExec=\"" + built.string() + "\"\n",
         installed, false, ""},
        {"a program named without a path", "[Desktop Entry]\nExec=bellwick\nTryExec=bellwick\n",
         installed, false, ""},
        {"Exec and TryExec of another group",
         "[Desktop Entry]\nName=Bellwick\n[Desktop Action x]\nTryExec=" + built.string() + "\n",
         installed, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XdgAutostartLoginItem item(files, dir.path() / "config", c.running);
        dir.write("config/autostart/bellwick.desktop", c.entry);
        EXPECT_EQ(item.repointEntryFromBuildTree(), c.repointed);
        // Compared byte for byte, so an entry that is not repointed must not even be reformatted.
        EXPECT_EQ(files.read(item.file()).bytes, c.after.empty() ? c.entry : c.after);
    }

    // No entry, none made; one that cannot be read is left as it is.
    XdgAutostartLoginItem item(files, dir.path() / "elsewhere", installed);
    EXPECT_FALSE(item.repointEntryFromBuildTree());
    EXPECT_FALSE(fs::exists(item.file()));
    // A directory in the entry's place cannot be read as a file even by root, whom permission bits
    // would not stop.
    fs::create_directories(item.file());
    EXPECT_FALSE(item.repointEntryFromBuildTree());
    EXPECT_TRUE(fs::is_directory(item.file()));
}

TEST(XdgAutostartLoginItem, ABuildTreeIsTheBinFolderBesideACMakeCache) {
    test::TempDir dir;
    dir.write("tree/CMakeCache.txt", "");
    // Only CMakeCache.txt is written, not the programs: the answer rests on the folder being
    // called bin and on the cache file lying in that folder's parent.
    const std::vector<std::pair<fs::path, bool>> cases{
        {dir.path() / "tree/bin/bellwick", true},
        {dir.path() / "tree/bellwick", false},
        {dir.path() / "tree/libexec/bellwick", false},
        {dir.path() / "other/bin/bellwick", false},
        {"/usr/bin/bellwick", false},
    };
    for (const auto& [exe, inTree] : cases)
        EXPECT_EQ(XdgAutostartLoginItem::inBuildTree(exe), inTree) << exe;
}

// desktop-file-validate's verdict on a file: its output, empty when it is clean.
std::optional<std::string> validatorComplaints(const fs::path& file) {
    // Single quotes keep the shell from splitting the path at its space or expanding $HOME, which
    // the test below puts into it.
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // An empty optional does not equal "", so a validator that could not be started fails the test
    // and does not pass as having no complaints.
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

TEST(XdgAutostartLoginItem, TheAutostartAndTheApplicationEntryPassDebiansValidator) {
    if (::access("/usr/bin/desktop-file-validate", X_OK) != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    test::TempDir config;
    PosixFiles files;
    // The second path puts a space, a percent sign, a dollar sign and a backslash through the real
    // validator.
    for (const char* where : {"usr/bin/bellwick", "opt/bell wick/100%/$HOME/bell\\wick"}) {
        SCOPED_TRACE(where);
        XdgAutostartLoginItem item(files, config.path(), program(config, where));
        ASSERT_TRUE(item.registerItem());
        EXPECT_EQ(validatorComplaints(item.file()), "") << files.read(item.file()).bytes;
    }
    EXPECT_EQ(
        validatorComplaints(fs::path(BELLWICK_SOURCE_DIR) / "resources/desktop/bellwick.desktop"),
        "");
}

}  // namespace
}  // namespace bellwick
