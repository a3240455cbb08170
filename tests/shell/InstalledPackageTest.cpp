#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppSession.h"
#include "support/QtLoop.h"

// Runs a bellwick unpacked from the Debian package (scripts/package-check.sh points
// BELLWICK_INSTALLED_APP at <root>/usr/bin/bellwick), so the layout of the package, not of the
// build tree, is what it finds its helper and resources in.

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstalledPackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* app = std::getenv("BELLWICK_INSTALLED_APP");
        if (!app || !*app) GTEST_SKIP() << "BELLWICK_INSTALLED_APP names no unpacked package";
        executable = app;
        ASSERT_TRUE(fs::is_regular_file(executable)) << executable;
        ensureQtApplication();
        session = std::make_unique<AppSession>();
        // The package check asked for this run: a missing desktop is a failure, not a skip.
        ASSERT_EQ(session->problem(), "");
    }
    fs::path executable;
    std::unique_ptr<AppSession> session;
};

TEST_F(InstalledPackageTest, RegistersItsTrayItemInstallsTheHookAndTakesOverABuildsLoginItem) {
    // A build tree's bellwick ran first and registered itself at login.
    session->writeDefaults({{"agentAnnouncementShown", true},
                            {"claudeAgentEnabled", true},
                            {"launchAtLoginConfigured", true}});
    const fs::path autostart = session->home() / ".config/autostart/bellwick.desktop";
    fs::create_directories(autostart.parent_path());
    std::ofstream(autostart) << "[Desktop Entry]\nType=Application\nName=Bellwick\nExec=\""
                             << BELLWICK_APP_PATH << "\"\nTryExec=" << BELLWICK_APP_PATH << "\n";
    session->start(executable);
    ASSERT_TRUE(session->waitForTrayItem(std::chrono::seconds(15))) << session->output();

    auto& tray = session->tray();
    EXPECT_EQ(tray.itemProperty("Title").toString(), "Bellwick");
    EXPECT_FALSE(tray.iconPixmapSizes().empty()) << "the icon comes from the binary's resources";
    auto quit = tray.entry("Quit Bellwick");
    EXPECT_TRUE(quit) << "the menu is there";

    // The launch sync copies the hook tool it finds at <exe>/../libexec/bellwick.
    const fs::path packaged = executable.parent_path() / "../libexec/bellwick/bellwick-hook";
    const fs::path copy = session->home() / ".bellwick/bin/bellwick-hook";
    EXPECT_TRUE(runQtLoopUntil([&] { return fs::exists(copy); }, std::chrono::seconds(10)))
        << session->output();
    if (fs::exists(copy)) {
        EXPECT_EQ(contents(copy), contents(packaged)) << "the copy is the packaged tool";
    }
    EXPECT_TRUE(fs::exists(session->home() / ".claude/settings.json"));
    const auto entry = contents(autostart);
    EXPECT_NE(entry.find("\nTryExec=" + executable.string() + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=\"" + executable.string() + "\"\n"), std::string::npos) << entry;

    EXPECT_EQ(session->terminate(), 0) << session->output();
}

}  // namespace
}  // namespace bellwick::test
