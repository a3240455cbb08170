/*
 * Checks where settings, data, resources and helper programs are looked for, given an executable
 * path and an environment map. Both are handed to the constructor, so the cases are independent of
 * the variables set for the test run. The password database and the last test are the exceptions,
 * since they ask the real system. Resource and helper lookups run against temporary trees laid out
 * like an install prefix.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/linux/files/XdgFileLocations.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

struct DirsCase {
    XdgFileLocations::Environment env;
    fs::path config;
    fs::path data;
};

TEST(XdgFileLocations, BaseDirectoriesFollowTheEnvironment) {
    // An XDG variable counts only when it holds an absolute path: /cfg is taken as it stands,
    // while rel/cfg, ./d and an empty value give the same defaults under HOME as an unset one.
    const std::vector<DirsCase> cases{
        {{{"HOME", "/home/u"}}, "/home/u/.config", "/home/u/.local/share"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}},
         "/cfg",
         "/data"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "rel/cfg"}, {"XDG_DATA_HOME", "./d"}},
         "/home/u/.config",
         "/home/u/.local/share"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}},
         "/home/u/.config",
         "/home/u/.local/share"},
    };
    for (const auto& c : cases) {
        XdgFileLocations locations("/usr/bin/bellwick", c.env);
        EXPECT_EQ(locations.home(), "/home/u");
        EXPECT_EQ(locations.configHome(), c.config);
        EXPECT_EQ(locations.applicationSupport(), c.data);
    }
}

TEST(XdgFileLocations, MissingOrRelativeHomeFallsBackToThePasswordDatabase) {
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_NE(me, nullptr);
    // A relative HOME would put the settings wherever the program happened to start.
    for (const char* home : {"", "relative/home", "."}) {
        XdgFileLocations locations("/usr/bin/bellwick", {{"HOME", home}});
        EXPECT_EQ(locations.home(), fs::path(me->pw_dir)) << home;
        EXPECT_TRUE(locations.configHome().is_absolute()) << home;
    }
    // An environment without HOME takes the same fallback as one with an unusable value.
    EXPECT_EQ(XdgFileLocations("/usr/bin/bellwick", {}).home(), fs::path(me->pw_dir));
}

TEST(XdgFileLocations, ResourcesAndHelpersSitBesideTheExecutable) {
    test::TempDir prefix;
    const auto exe = prefix.write("bin/bellwick", "");
    prefix.write("share/bellwick/Sounds/Meme/Bruh.mp3", "");
    prefix.write("libexec/bellwick/bellwick-hook", "");
    XdgFileLocations locations(exe, {{"HOME", "/home/u"}});
    EXPECT_EQ(locations.resourceDirectory(), prefix.path() / "share/bellwick");
    EXPECT_EQ(locations.auxiliaryExecutable("bellwick-hook"),
              prefix.path() / "libexec/bellwick/bellwick-hook");
    EXPECT_EQ(locations.auxiliaryExecutable("other"), std::nullopt);
    // This path would resolve to the helper that exists, so the empty result shows that the name
    // itself is refused.
    EXPECT_EQ(locations.auxiliaryExecutable("../bellwick/bellwick-hook"), std::nullopt);

    // With only the executable present, the lookups give nullopt instead of a path to nothing.
    test::TempDir bare;
    XdgFileLocations nothing(bare.write("bin/bellwick", ""), {{"HOME", "/home/u"}});
    EXPECT_EQ(nothing.resourceDirectory(), std::nullopt);
    EXPECT_EQ(nothing.auxiliaryExecutable("bellwick-hook"), std::nullopt);
}

TEST(XdgFileLocations, RunningExecutableIsThisProgram) {
    auto exe = XdgFileLocations::runningExecutable();
    EXPECT_TRUE(exe.is_absolute());
    // The name is that of the test binary, so renaming the test target means changing it here.
    EXPECT_EQ(exe.filename(), "test_platform");
    EXPECT_FALSE(XdgFileLocations::processEnvironment().empty());
}

}  // namespace
}  // namespace bellwick
