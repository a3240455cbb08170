// `remote add` and `remote remove` on both ends, with this machine's sh standing in for the
// host's (tests/platform/linux/remote and tests/shell run them through a real sshd): what add
// changes is undone by remove byte for byte, whatever the files held, and a file that cannot
// be read or understood is left as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>

#include "agents/AgentInstallers.h"
#include "agents/remote/RemoteAdd.h"
#include "agents/remote/RemoteFiles.h"
#include "agents/remote/RemoteHostRecords.h"
#include "agents/remote/RemoteRemove.h"
#include "platform/linux/files/PosixFiles.h"
#include "support/LocalShell.h"
#include "support/TempDir.h"
#include "support/TempLocations.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a check that some text is absent also
// passes for a missing file. The tests pair such checks with one for text that must be there.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything below a folder: each path with its kind, mode and bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    // A missing root gives the same empty map as an empty folder. The root itself has no entry, so
    // a change of its own mode does not show.
    std::map<std::string, std::string> all;
    if (!fs::exists(root)) return all;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // lstat records a link as a link instead of its target's mode. st_mode holds both the kind
        // and the permission bits, so a file that comes back with the right bytes but another mode
        // still differs.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        std::string value = std::to_string(st.st_mode);
        if (entry.is_regular_file()) value += ":" + readAll(entry.path());
        // Keys are relative to the root. An empty file has an entry ending in ":" and an absent
        // one has no entry, so the two never compare equal.
        all[fs::relative(entry.path(), root).string()] = value;
    }
    return all;
}

// The host as a connection: sh with the host's HOME, forwarding as the test says.
class LocalConnection final : public RemoteConnection {
  public:
    // The answers are taken by value: each connection uses up its own copy, and the fixture's list
    // stays whole for the next one.
    LocalConnection(const fs::path& home, bool reachable, std::vector<bool> forwards)
        : shell_("/bin/sh", home.string()), reachable_(reachable), forwards_(std::move(forwards)) {}
    std::optional<std::string> open() override {
        // A returned text is the reason the connection failed; nullopt means it is open.
        if (!reachable_) return "ssh: connect to host remotebox port 22: Connection refused";
        return std::nullopt;
    }
    RemoteRun run(std::string_view script, std::string_view input) override {
        return shell_.run(script, input);
    }
    RemoteRun runFresh(std::string_view script) override { return shell_.run(script); }
    // As the host answers one forward after another; then yes.
    bool forward(const std::string&, const std::string&, std::string& error) override {
        // With {true, false} the first call succeeds, the second fails and each later one
        // succeeds, since an empty list means yes. The error text is set only on a refusal.
        const bool ok = forwards_.empty() || forwards_.front();
        if (!forwards_.empty()) forwards_.erase(forwards_.begin());
        if (!ok) error = "remote port forwarding failed for listen path";
        return ok;
    }
    bool cancelForward(const std::string&, const std::string&) override { return true; }
    void close() override {}

  private:
    LocalShell shell_;
    bool reachable_;
    std::vector<bool> forwards_;
};

// Two temporary folders play the two machines: desktop is the home Bellwick runs in, host the home
// on the far side. A test sets reachable, forwards and architecture before it calls add() or
// remove(), and reads the reported steps from said.
class RemoteSetupTest : public ::testing::Test {
  protected:
    RemoteSetupTest() {
        locations.homeDir = desktop.path();
        locations.hookTool = fs::path(BELLWICK_HOOK_PATH);
    }

    // Built anew for each add or remove, so it picks up the architecture the test has set by then.
    // The clock stands still at 1800000000, which makes the probe socket's name predictable for
    // the last test.
    RemoteSetupPorts ports() {
        return {
            locations,
            files,
            desktop.path(),
            desktop.path() / ".run/bellwick/agent.sock",
            [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1800000000)); },
            [this](const std::string&) -> std::unique_ptr<RemoteConnection> {
                // The host name is ignored: whatever name is asked for, the connection leads to
                // the same host folder. That lets "remotebox" and "me@remotebox" be two entries
                // for one machine.
                return std::make_unique<LocalConnection>(host.path(), reachable, forwards);
            },
            architecture};
    }
    // Steps are appended to said and never cleared here, so a test that searches the text of one
    // run clears said before it.
    RemoteSteps steps() {
        return RemoteSteps([this](RemoteSteps::Mark mark, const std::string& text) {
            said.emplace_back(mark, text);
        });
    }
    // The name must be one that RemoteHostName::parse accepts, because its result is dereferenced
    // unchecked. The ports and steps are named locals so that they outlive the run.
    bool add(const std::vector<std::string>& agents = {"claude", "codex"},
             const std::string& name = "remotebox") {
        std::vector<const AgentRow*> rows;
        rows.reserve(agents.size());
        for (const auto& a : agents) rows.push_back(&agent(a));
        auto s = steps();
        const auto p = ports();
        return RemoteAdd(p, s).run(*RemoteHostName::parse(name, nullptr), rows);
    }
    bool remove(const std::string& name = "remotebox") {
        auto s = steps();
        const auto p = ports();
        return RemoteRemove(p, s).run(*RemoteHostName::parse(name, nullptr), false);
    }
    // One line per step, led by its mark; whatever is neither done nor failed gets "! ". Tests
    // match on these marks, and the assertions print the text when they fail.
    std::string saidText() const {
        std::string text;
        for (const auto& [mark, line] : said)
            text += (mark == RemoteSteps::Mark::done     ? "✓ "
                     : mark == RemoteSteps::Mark::failed ? "✗ "
                                                         : "! ") +
                    line + "\n";
        return text;
    }
    // Asks the ordinary installer, pointed at the host's home, instead of trusting what add
    // reported about itself.
    bool installedOnHost(const std::string& name) {
        TempLocations remote;
        remote.homeDir = host.path();
        return makeInstaller(agent(name), {remote, files})->isInstalled();
    }

    TempDir desktop;
    TempDir host;
    TempLocations locations;
    PosixFiles files;
    bool reachable = true;
    std::vector<bool> forwards;
    std::string architecture = "x86_64";
    std::vector<std::pair<RemoteSteps::Mark, std::string>> said;
};

TEST_F(RemoteSetupTest, RemoveUndoesAddByteForByteWhateverTheFilesHeld) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> hostFiles;  // below the host's HOME
        std::map<std::string, std::string> desktopFiles;
    };
    const Case cases[] = {
        {"nothing there yet", {}, {}},
        {"the user's own hooks and settings, formatted their way",
         {{".claude/settings.json",
           "{\"model\":\"opus\",\n  \"hooks\": {\"Stop\": [{\"hooks\": [{\"type\": \"command\", "
           "\"command\": \"notify-send done\"}]}]}}"},
          {".codex/hooks.json", "{ }\n"}},
         {{".ssh/config", "# mine\nHost *\n    ServerAliveInterval 30\n"}}},
        {"an empty agent file, a config in CRLF",
         {{".claude/settings.json", ""}},
         {{".ssh/config", "Host a\r\n    User b\r\n"}}},
        {"a config that includes ours already",
         {},
         {{".ssh/config", "Include ~/.ssh/bellwick.conf\nHost x\n"}}},
    };
    // The fixture is shared by all cases of the loop, so each one first empties the host and drops
    // the desktop folders that add writes to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(host.path());
        fs::create_directories(host.path());
        fs::remove_all(desktop / ".ssh");
        fs::remove_all(desktop / ".config");
        for (const auto& [path, bytes] : c.hostFiles) host.write(path, bytes);
        for (const auto& [path, bytes] : c.desktopFiles) desktop.write(path, bytes);
        // Bellwick's own folder, where its settings are: the records of the hosts go there.
        fs::create_directories(desktop / ".config/bellwick");
        // Taken after the case's files are written and before add runs; these two snapshots are
        // what remove has to restore, modes included.
        const auto hostBefore = tree(host.path());
        const auto desktopBefore = tree(desktop.path());

        said.clear();
        ASSERT_TRUE(add()) << saidText();
        // These checks show that add really changed both ends. Without them, an add and a remove
        // that both did nothing would pass the comparison at the end.
        EXPECT_TRUE(installedOnHost("claude"));
        EXPECT_TRUE(installedOnHost("codex"));
        const fs::path tool = host / ".bellwick/bin/bellwick-hook";
        EXPECT_EQ(readAll(tool), readAll(BELLWICK_HOOK_PATH));
        EXPECT_EQ(fs::status(tool).permissions() & fs::perms::mask, static_cast<fs::perms>(0755));
        // The host's socket comes first and the desktop's second, as RemoteForward takes the
        // listening side before the target.
        EXPECT_NE(readAll(desktop / ".ssh/bellwick.conf")
                      .find("Host remotebox\n    RemoteForward " +
                            (host / ".bellwick/agent.sock").string() + " " +
                            (desktop / ".run/bellwick/agent.sock").string() + "\n"),
                  std::string::npos);
        // In the last case the user's config held this line before add, so remove must leave it
        // there; the desktop snapshot below checks that.
        EXPECT_NE(readAll(desktop / ".ssh/config").find("Include ~/.ssh/bellwick.conf"),
                  std::string::npos);

        said.clear();
        ASSERT_TRUE(remove()) << saidText();
        EXPECT_EQ(tree(host.path()), hostBefore) << saidText();
        EXPECT_EQ(tree(desktop.path()), desktopBefore) << saidText();
    }
}

// The file no longer matches what add wrote, so putting the old bytes back would lose the user's
// edit. Only the hooks may go, and both settings must survive.
TEST_F(RemoteSetupTest, AFileChangedSinceAddLosesOnlyBellwicksHooks) {
    host.write(".claude/settings.json", "{\"model\": \"opus\"}\n");
    ASSERT_TRUE(add({"claude"})) << saidText();
    // The user adds a setting of their own meanwhile.
    auto text = readAll(host / ".claude/settings.json");
    // Position 1 is just after the opening brace, so the text becomes {"theme": "dark", followed
    // by the members that were there.
    text.insert(1, "\"theme\": \"dark\", ");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // remove reads them.
    std::ofstream(host / ".claude/settings.json") << text;
    ASSERT_TRUE(remove()) << saidText();
    const auto after = readAll(host / ".claude/settings.json");
    EXPECT_NE(after.find("\"theme\": \"dark\""), std::string::npos);
    EXPECT_NE(after.find("\"model\": \"opus\""), std::string::npos);
    EXPECT_EQ(after.find("bellwick-hook"), std::string::npos);
    EXPECT_FALSE(installedOnHost("claude"));
}

TEST_F(RemoteSetupTest, AnAgentFileThatCannotBeUsedIsLeftAsItIsAndTheOthersGoOn) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* words;
    };
    const Case cases[] = {
        {"not valid JSON", [&] { host.write(".claude/settings.json", "{not json"); },
         "isn't valid JSON"},
        {"a folder in its place", [&] { fs::create_directories(host / ".claude/settings.json"); },
         "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(host.path());
        fs::create_directories(host.path());
        c.make();
        // Only the .claude folder is compared, because add goes on to set up Codex elsewhere in
        // the same home.
        const auto before = tree(host / ".claude");
        said.clear();
        // One agent that fails makes the whole add return false, even though the other one is
        // installed. The remove further down must still succeed and leave the unusable file alone.
        EXPECT_FALSE(add()) << saidText();
        EXPECT_NE(saidText().find("✗ Claude Code on remotebox"), std::string::npos) << saidText();
        EXPECT_NE(saidText().find(c.words), std::string::npos) << saidText();
        EXPECT_EQ(tree(host / ".claude"), before);
        EXPECT_TRUE(installedOnHost("codex")) << "the other agent is set up";
        ASSERT_TRUE(remove()) << saidText();
        EXPECT_EQ(tree(host / ".claude"), before);
    }
}

TEST_F(RemoteSetupTest, NothingChangesWhereTheFirstStepsFail) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* words;
    };
    const Case cases[] = {
        {"a host out of reach", [&] { reachable = false; }, "cannot reach remotebox"},
        {"a processor without a tool", [&] { architecture = "riscv64"; },
         "Bellwick has its hook tool for riscv64 only"},
        {"an ssh config that cannot be read",
         [&] { fs::create_directories(desktop / ".ssh/config"); }, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change the fixture's own fields, so they are set back first; otherwise the
        // unreachable host of the first case would hide the failure the second one is after.
        reachable = true;
        architecture = "x86_64";
        fs::remove_all(desktop / ".ssh");
        c.make();
        // The snapshots come after make(), so the folder standing in for the ssh config counts as
        // already there. Comparing the host too means that a desktop problem has to be found
        // before anything is written over there.
        const auto hostBefore = tree(host.path());
        const auto desktopBefore = tree(desktop.path());
        said.clear();
        EXPECT_FALSE(add()) << saidText();
        EXPECT_NE(saidText().find(c.words), std::string::npos) << saidText();
        EXPECT_EQ(tree(host.path()), hostBefore);
        EXPECT_EQ(tree(desktop.path()), desktopBefore);
    }
}

TEST_F(RemoteSetupTest, TheIncludeStaysWhileAnyHostIsSetUpAndAHostAddedTwiceIsOneHost) {
    ASSERT_TRUE(add({"claude"}, "remotebox")) << saidText();
    ASSERT_TRUE(add({"claude"}, "me@remotebox")) << saidText();
    ASSERT_TRUE(add({"claude", "codex"}, "remotebox")) << saidText();
    std::string error;
    auto records = RemoteHostRecords::load(files, RemoteHostRecords::file(locations), error);
    ASSERT_TRUE(records) << error;
    ASSERT_EQ(records->hosts.size(), 2U);
    // The third add updated the first entry in place: its agents went from claude alone to both,
    // and there are still two records.
    EXPECT_EQ(records->hosts[0].agents, (std::vector<std::string>{"claude", "codex"}));
    // One Host block for the two entries of one host.
    const auto conf = readAll(desktop / ".ssh/bellwick.conf");
    // The first and the last match are at the same place, so no second block follows.
    EXPECT_EQ(conf.find("Host remotebox"), conf.rfind("Host remotebox"));

    ASSERT_TRUE(remove("remotebox")) << saidText();
    // "me@remotebox" still needs the block and the Include, so removing the other entry leaves
    // both.
    EXPECT_TRUE(fs::exists(desktop / ".ssh/bellwick.conf"));
    EXPECT_NE(readAll(desktop / ".ssh/config").find("Include"), std::string::npos);
    ASSERT_TRUE(remove("me@remotebox")) << saidText();
    EXPECT_FALSE(fs::exists(desktop / ".ssh/bellwick.conf"));
    // There was no ssh config before the first add, so the last remove deletes the file and does
    // not leave an empty one.
    EXPECT_FALSE(fs::exists(desktop / ".ssh/config"));
    EXPECT_FALSE(fs::exists(RemoteHostRecords::file(locations)));
    EXPECT_FALSE(remove("remotebox")) << "not set up any more";
}

TEST_F(RemoteSetupTest, AServerThatKeepsOldSocketsIsNamedAndOneThatForwardsNoneFails) {
    struct Case {
        std::vector<bool> forwards;  // the probe's first forward, then the one over its socket
        bool succeeds;
        const char* words;  // said, or none
    };
    const Case cases[] = {
        {{true, true}, true, nullptr},
        {{true, false}, true, "StreamLocalBindUnlink yes in its /etc/ssh/sshd_config"},
        {{false}, false, "AllowStreamLocalForwarding yes"},
    };
    for (const auto& c : cases) {
        said.clear();
        // {true, false} lets the probe's first forward through and refuses the one over its
        // leftover socket: add succeeds but names the server setting. {false} refuses the first,
        // and add fails.
        forwards = c.forwards;
        EXPECT_EQ(add({"claude"}), c.succeeds) << saidText();
        if (c.words)
            EXPECT_NE(saidText().find(c.words), std::string::npos) << saidText();
        else
            EXPECT_EQ(saidText().find("sshd"), std::string::npos) << saidText();
        // The probe's socket must be gone after every outcome, the failed add included.
        EXPECT_FALSE(fs::exists(host / ".bellwick/probe-1800000000.sock"));
    }
}

}  // namespace
}  // namespace bellwick::test
