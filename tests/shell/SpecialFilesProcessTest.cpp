// The real app started with something other than a settings file where one belongs: the
// defaults file, or every agent's file with every agent on. The tray item registers within
// 2 s, the app keeps running, and its log names each such file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "AppSession.h"
#include "agents/AgentTable.h"
#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

struct Kind {
    const char* name;
    std::function<void(const fs::path&)> make;
};

const Kind kinds[] = {
    {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }},
    {"1 GB sparse file",
     [](const fs::path& p) {
         std::ofstream(p) << "{}";
         fs::resize_file(p, std::uintmax_t{1} << 30U);
     }},
    {"200,000 levels",
     [](const fs::path& p) {
         constexpr std::size_t levels = 200000;
         std::ofstream(p) << "{\"x\": " << std::string(levels, '[') << std::string(levels, ']')
                          << "}";
     }},
};

// Where a row's file is in the session's HOME.
fs::path fileOf(const AgentRow& row, const fs::path& home) {
    const std::string_view file = row.file;
    return home / file.substr(2);  // "~/" is the home; "~/.config/" is its XDG config folder
}

class SpecialFilesProcessTest : public AppSessionTest {
  protected:
    // The tray item within 2 s, and the app still running a moment later.
    void expectUpAndRunning() {
        EXPECT_TRUE(session->waitForTrayItem(std::chrono::seconds(2))) << session->output();
        EXPECT_FALSE(session->waitForExit(std::chrono::milliseconds(300))) << session->output();
    }
};

TEST_F(SpecialFilesProcessTest, AsTheDefaultsFile) {
    fs::create_directories(session->defaultsFile().parent_path());
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (const auto& entry : fs::directory_iterator(session->defaultsFile().parent_path()))
            fs::remove(entry.path());
        kind.make(session->defaultsFile());
        session->start();
        expectUpAndRunning();
        EXPECT_NE(session->output().find(session->defaultsFile().string() + " "), std::string::npos)
            << session->output();
        EXPECT_EQ(session->terminate(), 0) << session->output();
    }
}

TEST_F(SpecialFilesProcessTest, AsEveryAgentsFile) {
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const bool deep = kind.name == std::string("200,000 levels");
        auto defaults = agentsOnlyDefaults();
        // Each file as the log may name it: its path, or as the user knows it.
        std::vector<std::pair<fs::path, std::string>> agentFiles;
        for (const auto& row : agentTable()) {
            defaults[std::string(row.name) + "AgentEnabled"] = true;
            const auto file = fileOf(row, session->home());
            fs::remove_all(file);
            fs::remove(file.string() + ".bellwick.bak");
            fs::create_directories(file.parent_path());
            kind.make(file);
            // Deep text in a file of Bellwick's own is only text: it is backed up and replaced.
            const bool parsed = row.kind == AgentFileKind::sharedHooksFile ||
                                row.kind == AgentFileKind::hookMapFile;
            if (!deep || parsed) agentFiles.emplace_back(file, std::string(row.file));
        }
        session->writeDefaults(defaults);
        session->start();
        expectUpAndRunning();
        // Each agent's sync alert waits for an answer before the next agent is synced: each is
        // closed as it comes, until the log has named every file.
        auto named = [&] {
            const auto log = session->output();
            return std::all_of(agentFiles.begin(), agentFiles.end(), [&](const auto& file) {
                return log.find(file.first.string() + ": ") != std::string::npos ||
                       log.find(file.second + " ") != std::string::npos;
            });
        };
        runQtLoopUntil(
            [&] {
                for (const auto& alert : session->x11().named("Couldn't"))
                    if (alert.viewable) session->x11().requestClose(alert.id);
                return named();
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(named()) << session->output();
        EXPECT_FALSE(session->waitForExit(std::chrono::milliseconds(100))) << "still running";
        for (const auto& [f, shown] : agentFiles) {
            SCOPED_TRACE(shown);
            struct stat st {};
            EXPECT_EQ(::lstat(f.c_str(), &st), 0) << "left where it was";
            if (!deep) {
                EXPECT_FALSE(fs::exists(f.string() + ".bellwick.bak"))
                    << "no copy of what is no file";
            }
        }
        EXPECT_EQ(session->terminate(), 0) << session->output();
    }
}

}  // namespace
}  // namespace bellwick::test
