// An agent's file or folder whose permissions or owner stand in the way: the switch fails,
// saying which file or folder and why, and nothing of the user's changes; run as a user other
// than root where root's privileges would hide the case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <iostream>

#include "AgentTestHome.h"
#include "agents/HooksFileInstaller.h"
#include "support/Unprivileged.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// One obstacle: how the home is spoilt, who installs, and the message that must come of it. The
// message is a function because the path in it lies in a temporary home that does not exist when
// the table is built.
struct Case {
    const char* name;
    // Sets the home up, as root where the test runs as root.
    std::function<void(AgentTestHome&)> arrange;
    // Such a row needs root, which alone can hand files to other users; it is passed over
    // otherwise.
    bool unprivileged;  // installs as nobody
    // The end of the error's description: the path it names and the reason.
    std::function<std::string(const AgentTestHome&)> error;
};

// Gives the path to uid, with the same number as its group. The mode is left alone on a symlink
// because fs::permissions follows links and would change the target instead. A failed ASSERT
// leaves this helper and not the test that called it.
void own(const fs::path& path, uid_t uid, unsigned mode) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0);
    if (!fs::is_symlink(path)) fs::permissions(path, static_cast<fs::perms>(mode));
}

TEST(AgentFilePermissions, TheErrorNamesWhatStandsInTheWayAndNothingChanges) {
    const std::string users = R"({"model": "opus"})";
    const Case cases[] = {
        {"settings.json made read-only",
         [&](AgentTestHome& h) { own(h.write(".claude/settings.json", users), ::geteuid(), 0444); },
         false,
         [](const AgentTestHome& h) {
             // The file belongs to the installing user, so the mode is the one obstacle. Root
             // could write a 0444 file all the same, so under root this row passes only if the
             // mode itself is looked at.
             return h.home(".claude/settings.json").string() + ": Read-only";
         }},
        {"the same as nobody",
         [&](AgentTestHome& h) { own(h.write(".claude/settings.json", users), nobody, 0444); },
         true,
         [](const AgentTestHome& h) {
             return h.home(".claude/settings.json").string() + ": Read-only";
         }},
        {"root's settings.json in the user's folder",
         [&](AgentTestHome& h) { own(h.write(".claude/settings.json", users), 0, 0666); }, true,
         [](const AgentTestHome& h) {
             // Mode 0666 lets nobody write here, so the refusal rests on the owner: an
             // unprivileged process cannot give a replacement file back to root.
             return h.home(".claude/settings.json").string() +
                    ": Owned by another user, which a rewrite could not keep";
         }},
        {"root's ~/.claude",
         [&](AgentTestHome& h) {
             // The file is written and handed over before its folder goes to root. With 0755
             // nobody can still reach and read the file but can create nothing beside it, so the
             // error names the folder.
             own(h.write(".claude/settings.json", users), nobody, 0644);
             own(h.home(".claude"), 0, 0755);
         },
         true,
         [](const AgentTestHome& h) { return h.home(".claude").string() + ": Permission denied"; }},
        {"root's ~/.bellwick/bin",
         [&](AgentTestHome& h) {
             // This row writes no settings.json, so the text before is empty, and a file with
             // content left by the failed switch would show as a difference.
             fs::create_directories(h.home(".bellwick/bin"));
             own(h.home(".bellwick/bin"), 0, 0755);
         },
         true,
         [](const AgentTestHome& h) {
             return h.home(".bellwick/bin").string() + ": Permission denied";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unprivileged && ::geteuid() != 0) {
            std::cout << "not root: \"" << c.name << "\" needs another user's files\n";
            // Goes on to the next row instead of skipping the test, so the rows that need no root
            // still run.
            continue;
        }
        AgentTestHome home;
        // The home lies below this directory, and nobody has to be able to pass through it.
        fs::permissions(home.dir.path(), fs::perms::all);
        // The home and ~/.claude go to the installing user first and the row's own changes come
        // last; the other way round, this would undo the row that gives ~/.claude to root.
        own(home.locations.homePath, c.unprivileged ? nobody : ::geteuid(), 0755);
        fs::create_directories(home.home(".claude"));
        own(home.home(".claude"), c.unprivileged ? nobody : ::geteuid(), 0755);
        c.arrange(home);
        const auto settings = home.home(".claude/settings.json");
        const auto before = fs::exists(settings) ? readText(settings) : std::string();
        const auto expected = c.error(home);
        // Gives back a bool, so the same lambda can be run directly or through asUnprivileged. The
        // description it got goes to stderr, since a failed EXPECT_TRUE shows just the expected
        // one.
        auto install = [&] {
            HooksFileInstaller claude(agent("claude"), {home.locations, home.files});
            const auto error = claude.install();
            const auto said = error ? error->description() : std::string("(no error)");
            if (said != expected) std::cerr << "said: " << said << "\n";
            return said == expected;
        };
        EXPECT_TRUE(c.unprivileged ? asUnprivileged(install) : install()) << expected;
        EXPECT_EQ(fs::exists(settings) ? readText(settings) : std::string(), before);
        // A failed switch may leave no backup or one equal to the original text; a backup with
        // other content fails.
        EXPECT_FALSE(fs::exists(home.home(".claude/settings.json.bellwick.bak")) &&
                     readText(home.home(".claude/settings.json.bellwick.bak")) != before);
    }
}

TEST(AgentFilePermissions, RootRewritingTheUsersFileLeavesItTheirs) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root rewrites another user's file";
    AgentTestHome home;
    const auto settings = home.write(".claude/settings.json", R"({"model": "opus"})");
    // Neither the owner nor the mode is what a file newly created by root would ordinarily have,
    // so both must be carried over on purpose to pass below.
    own(settings, nobody, 0640);
    HooksFileInstaller claude(agent("claude"), {home.locations, home.files});
    // install gives back an optional error, so false means it succeeded.
    ASSERT_FALSE(claude.install());
    struct stat st {};
    ASSERT_EQ(::stat(settings.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Shows that the file was really rewritten; an install that did nothing would pass the owner
    // and mode checks too.
    EXPECT_NE(readText(settings).find("bellwick-hook"), std::string::npos);
}

}  // namespace
}  // namespace bellwick::test
