/*
 * Drives a file watch against real files and a running Qt event loop, counting its callbacks in
 * `syncs`. The tests save by rename, create the folder late and swap the file for a link, and
 * expect a new sync after each change from outside.
 */
#include "shell/AgentFileWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AgentFileWatchTest : public ::testing::Test {
  protected:
    AgentFileWatchTest() { ensureWidgetApplication(); }
    fs::path file() const { return temp / ".codex/hooks.json"; }
    // As Codex and editors save: a new file renamed over the old one.
    void replace(const std::string& text) {
        fs::create_directories(file().parent_path());
        std::ofstream(file().string() + ".tmp") << text;
        fs::rename(file().string() + ".tmp", file());
    }
    // Returns as soon as the count is n or more, so it proves no upper bound; a test that needs an
    // exact count must check it separately.
    bool syncsReach(int n) {
        return runQtLoopUntil([&] { return syncs >= n; }, 3s);
    }

    TempDir temp;
    int syncs = 0;
};

TEST_F(AgentFileWatchTest, AReplacedFileSyncsOnceAndTheSyncsOwnRewriteDoesNotLoop) {
    replace("{}");
    AgentFileWatch watch(file(), [&] {
        ++syncs;
        replace("{\"hooks\": {\"Stop\": []}}");  // the sync rewrites the file
    });
    replace(
        "{\"hooks\": {\"Stop\": [{\"hooks\": [{\"command\": \"bellwick-hook claude done\"}]}]}}");
    ASSERT_TRUE(syncsReach(1));
    // Keeps the loop running after the first sync, so that a second one caused by the callback's
    // own rewrite would have time to be counted.
    runQtLoopFor(800ms);
    EXPECT_EQ(syncs, 1) << "the rewrite the sync made starts no second sync";
    replace("{\"other\": 1}");
    EXPECT_TRUE(syncsReach(2)) << "still watched after atomic replaces";
}

TEST_F(AgentFileWatchTest, AFolderMadeLaterAndASymlinkedFileAreWatched) {
    AgentFileWatch watch(file(), [&] { ++syncs; });
    replace("{}");
    ASSERT_TRUE(syncsReach(1)) << "~/.codex and its file appeared while running";
    fs::create_directories(temp / "dotfiles");
    std::ofstream(temp / "dotfiles/hooks.json") << "{\"a\": 1}";
    // The file has to go first, since create_symlink fails on a path that exists.
    fs::remove(file());
    fs::create_symlink(temp / "dotfiles/hooks.json", file());
    ASSERT_TRUE(syncsReach(2));
    runQtLoopFor(400ms);
    std::ofstream(temp / "dotfiles/hooks.json", std::ios::app) << " ";
    EXPECT_TRUE(syncsReach(3)) << "a write through the link's target";
}

}  // namespace
}  // namespace bellwick::test
