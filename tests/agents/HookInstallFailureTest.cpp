// A switch that goes on while the disk refuses a step of the install: every agent of the
// table, on a temp HOME whose files refuse one operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>

#include "AgentTestHome.h"
#include "agents/AgentInstallers.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HookInstallFailure, AToolThatCannotBeRenamedIntoPlaceCostsNothingAndSaysWhere) {
    for (const auto& row : agentTable()) {
        SCOPED_TRACE(row.name);
        AgentTestHome home;
        ScriptedFiles files;
        auto installer = makeInstaller(row, {home.locations, files});
        const auto tool = home.write(".bellwick/bin/bellwick-hook", "the tool of last time");
        // A file of the agent's own (the shared settings, or what stands where ours would go).
        const auto agentFile = installer->filePath();
        const std::string users = "{\"theme\": \"dark\"}\n";
        home.write(fs::relative(agentFile, home.home("")).string(), users);

        files.fail(ScriptedFiles::Operation::rename, std::make_error_code(std::errc::io_error),
                   tool);
        auto error = installer->install();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), tool.string() + ": Input/output error");
        EXPECT_EQ(readText(tool), "the tool of last time");
        EXPECT_EQ(namesIn(tool.parent_path()), std::vector<std::string>{"bellwick-hook"})
            << "the copy that did not make it is gone";
        EXPECT_EQ(readText(agentFile), users);
        EXPECT_TRUE(files.writes.empty()) << "the agent's file is not reached";
        EXPECT_FALSE(installer->isInstalled());
    }
}

}  // namespace
}  // namespace bellwick::test
