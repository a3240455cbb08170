/*
 * Checks the command line at two levels. The first table hands argument lists and environments
 * straight to CommandLine::parse and compares the action and error text. The second starts the
 * built program through runBellwick and compares its exit status, standard output and standard
 * error. The rows of both tables run under SCOPED_TRACE, so a failure shows which arguments it
 * belongs to.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "shell/CommandLine.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, OptionsAndWhatTheyAskFor) {
    const std::map<std::string, std::string> x11{{"DISPLAY", ":0"}};
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        Action action;
        const char* error;
    };
    // Order decides between two options: "--bogus --version" is a usage error, while "--version
    // --bogus" still answers with the version. A DISPLAY that is set but empty counts as no
    // display, and "-platform offscreen" makes one unnecessary.
    const Case cases[] = {
        {{}, x11, Action::run, ""},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, Action::run, ""},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, Action::run, ""},
        {{}, {}, Action::noDisplay, "no graphical display"},
        {{}, {{"DISPLAY", ""}}, Action::noDisplay, "no graphical display"},
        {{"-platform", "offscreen"}, {}, Action::run, ""},
        {{"--help"}, {}, Action::help, ""},
        {{"-h"}, x11, Action::help, ""},
        {{"--version"}, {}, Action::version, ""},
        {{"-V"}, x11, Action::version, ""},
        {{"--bogus", "--version"}, x11, Action::usageError, "unknown option '--bogus'"},
        {{"--version", "--bogus"}, x11, Action::version, ""},
        {{"-x"}, x11, Action::usageError, "unknown option '-x'"},
        {{"-"}, x11, Action::usageError, "unexpected argument '-'"},
        {{"file.mp3"}, x11, Action::usageError, "unexpected argument 'file.mp3'"},
        // Qt's own options, the session manager's restart command among them.
        {{"-session", "10d2f3"}, x11, Action::run, ""},
        {{"--style=Fusion", "-reverse"}, x11, Action::run, ""},
        {{"-display", ":1"}, x11, Action::run, ""},
        {{"-style"}, x11, Action::usageError, "option '-style' needs a value"},
        {{"-reverse=1"}, x11, Action::usageError, "unknown option '-reverse=1'"},
        // Commands need no display, and their arguments are theirs.
        {{"agents"}, {}, Action::command, ""},
        {{"agents", "--bogus"}, {}, Action::command, ""},
        {{"remote", "container"}, x11, Action::command, ""},
        {{"-platform", "offscreen", "agents"},
         {},
         Action::usageError,
         "unexpected argument 'agents'"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        const CommandLine line = CommandLine::parse(c.arguments, c.environment);
        EXPECT_EQ(line.action, c.action);
        // The expected text is a fragment of the message. An empty one is found at position 0 of
        // whatever the parser says, so those rows rest on the action.
        EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// The program with exactly this environment: no display, no session bus.
ProgramRun runBellwick(const std::vector<std::string>& arguments) {
    // The directory is the program's HOME and also holds both output files, so their text is
    // copied into strings before this function returns.
    TempDir dir;
    const auto out = dir / "out", err = dir / "err";
    std::vector<std::string> argv{BELLWICK_APP_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Leak detection is off in the child because a leak report would change the exit status and
    // standard error, which the test compares.
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + dir.path().string(),
                                 "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"};
    // These pointers refer to the strings' own buffers, so argv and env must be complete before
    // the first one is taken and stay unchanged until the spawn. Both arrays end in a null
    // pointer, as posix_spawn requires.
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Input from /dev/null ends at once, so the program can't wait for it. Files rather than pipes
    // take the output, so the child can't block on a full pipe while the test sits in waitpid.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT, 0644);
    ProgramRun run;
    pid_t pid = 0;
    // posix_spawn returns an error number on failure. The status then stays -1, which no row
    // expects.
    if (posix_spawn(&pid, args[0], &files, nullptr, args.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A death by signal is reported as a shell does it: SIGABRT, 6, becomes 134, which can't
        // be mistaken for the expected 0, 1 or 2.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&files);
    // A file that can't be opened reads as an empty string.
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    run.out = read(out);
    run.err = read(err);
    return run;
}

TEST(CommandLineTest, TheProgramAnswersWithoutADisplayOrASessionBus) {
    const std::string usage = CommandLine::usage();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string errStart;
    };
    const Case cases[] = {
        {{"--version"}, 0, "bellwick " BELLWICK_VERSION "\n", ""},
        {{"--help"}, 0, usage, ""},
        {{"--frobnicate"}, 2, "", "bellwick: unknown option '--frobnicate'\n" + usage},
        {{}, 1, "", "bellwick: no graphical display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const ProgramRun run = runBellwick(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
        // Every string starts with an empty one, so a row without expected error output needs this
        // exact comparison to notice stray messages.
        if (c.errStart.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
    // The rows compare the program's help with text from the same function, which would agree even
    // if both were empty. These checks pin some real content.
    EXPECT_NE(usage.find("--help"), std::string::npos);
    EXPECT_NE(usage.find("--version"), std::string::npos);
}

}  // namespace
}  // namespace bellwick::test
