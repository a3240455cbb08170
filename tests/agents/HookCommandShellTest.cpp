/*
 * Installs a hook under home folders whose names hold shell syntax, runs the resulting commands
 * through /bin/sh and checks the arguments that arrive. A stub script takes the helper's place and
 * records them; the claude command is read back from the installed settings, the codex one built
 * directly. Both run in the temp folder, where a name executed as code would leave INJECTED.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "agents/HooksFileInstaller.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Runs a command text the way the agents do, through a shell.
int runThroughShell(const std::string& command, const fs::path& cwd) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // _exit keeps the forked child from running the test process's exit handlers or flushing
        // its buffers twice.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A shell ended by a signal has no exit code; -1 matches no real one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Home folders whose names a shell would otherwise take as code.
TEST(HookCommandShell, InstalledCommandRunsTheToolWhateverTheHomeIsCalled) {
    // Inside plain double quotes, the second name would close the string and run touch, and the
    // last one's backslash would escape the closing quote.
    const char* homeNames[] = {
        "my home",
        "quote\" ; touch INJECTED ; \"",
        "dollar$(touch INJECTED)",
        "back`touch INJECTED`tick",
        "back\\slash\\\"",
        "tail\\",
    };
    for (const char* name : homeNames) {
        SCOPED_TRACE(name);
        AgentTestHome home(name);
        const auto record = home.dir / "arguments";
        // One line per argument, so a wrongly split word shows as an extra line. The record path
        // must hold no single quote.
        home.dir.write("app/libexec/bellwick-hook",
                       "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n");
        fs::permissions(*home.locations.helper, static_cast<fs::perms>(0755));

        HooksFileInstaller installer(agent("claude"), {home.locations, home.files});
        ASSERT_EQ(installer.install(), std::nullopt);
        auto document = nlohmann::json::parse(readText(home.home(".claude/settings.json")));
        auto command = document["hooks"]["Stop"][0]["hooks"][0]["command"].get<std::string>();
        EXPECT_EQ(runThroughShell(command, home.dir.path()), 0);
        EXPECT_EQ(readText(record), "claude\ndone\n");
        EXPECT_FALSE(fs::exists(home.dir / "INJECTED"));

        // What is read next can then only come from the codex run.
        fs::remove(record);
        auto codex = AgentHookFile::command(agent("codex"),
                                            home.home(".bellwick/bin/bellwick-hook"), "needs_you");
        EXPECT_EQ(runThroughShell(codex, home.dir.path()), 0);
        EXPECT_EQ(readText(record), "codex\nneeds_you\n");
        EXPECT_FALSE(fs::exists(home.dir / "INJECTED"));
    }
}

}  // namespace
}  // namespace bellwick::test
