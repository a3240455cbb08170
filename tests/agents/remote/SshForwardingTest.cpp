// The text Bellwick puts in the user's ssh configuration: host names that cannot become options
// or patterns, socket paths ssh can carry, and an Include line added once at the top and taken
// out again without touching the rest.
#include "agents/remote/SshForwarding.h"

#include <gtest/gtest.h>

#include "agents/remote/RemoteHostName.h"

namespace bellwick::test {
namespace {

// A refused name must come with a reason. An accepted one keeps the full text as its destination
// and the part after the @ as its host: "me@buildbox" gives host "buildbox" and destination
// "me@buildbox".
TEST(RemoteHostNameTest, TakesHostsAndAliasesAndNothingSshWouldReadOtherwise) {
    struct Case {
        const char* text;
        const char* host;  // none: refused
    };
    const Case cases[] = {
        {"buildbox", "buildbox"},
        {"build-box.example.org", "build-box.example.org"},
        {"me@buildbox", "buildbox"},
        {"my_user@10.0.0.7", "10.0.0.7"},
        {"::1", "::1"},
        {"", nullptr},
        {"-oProxyCommand=touch /tmp/pwned", nullptr},
        {"box;touch x", nullptr},
        {"box name", nullptr},
        {"*", nullptr},
        {"!box", nullptr},
        {"box,other", nullptr},
        {"%h", nullptr},
        {"box\nHost *", nullptr},
        {"-me@box", nullptr},
        {"me@", nullptr},
        {".box", nullptr},
        {"a@b@c", nullptr},
    };
    for (const auto& c : cases) {
        std::string problem;
        const auto parsed = RemoteHostName::parse(c.text, &problem);
        if (!c.host) {
            EXPECT_FALSE(parsed) << c.text;
            EXPECT_FALSE(problem.empty()) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text << ": " << problem;
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->destination, c.text);
    }
}

// The two equal buildbox entries fold into one block. A path with a space is quoted, and a percent
// sign is doubled because ssh expands % tokens in these paths: 100% is written as 100%%.
TEST(SshForwardingTest, OneHostBlockPerHostWithPathsSshReadsBack) {
    const ForwardedHost hosts[] = {
        {"buildbox", "/home/me/.bellwick/agent.sock", "/run/user/1000/bellwick/agent.sock"},
        {"buildbox", "/home/me/.bellwick/agent.sock", "/run/user/1000/bellwick/agent.sock"},
        {"spaced", "/home/a b/.bellwick/agent.sock", "/run/user/1000/100%/agent.sock"},
    };
    const auto text = SshForwarding::file(hosts);
    // The comparison starts at the first Host block, so whatever text the file opens with is not
    // held to a wording.
    EXPECT_EQ(
        text.substr(text.find("\nHost ")),
        "\nHost buildbox\n"
        "    RemoteForward /home/me/.bellwick/agent.sock /run/user/1000/bellwick/agent.sock\n"
        "\nHost spaced\n"
        "    RemoteForward \"/home/a b/.bellwick/agent.sock\" /run/user/1000/100%%/agent.sock\n");
}

TEST(SshForwardingTest, RefusesSocketPathsSshCannotForward) {
    // The last pair marks the length limit: a Linux socket address has 108 bytes for the path with
    // its closing zero. A slash and 106 letters make 107 and fit; one letter more does not.
    const std::pair<std::string, bool> cases[] = {
        {"/home/me/.bellwick/agent.sock", true}, {"/home/a b/.bellwick/agent.sock", true},
        {"relative/agent.sock", false},          {"/home/c:d/agent.sock", false},
        {"/home/\"q\"/agent.sock", false},       {"/home/${USER}/agent.sock", false},
        {"/home/back\\slash/agent.sock", false}, {"/home/new\nline/agent.sock", false},
        {"/" + std::string(107, 'a'), false},    {"/" + std::string(106, 'a'), true},
    };
    // socketPathProblem returns a problem or nothing, so a usable path is one without a value.
    for (const auto& [path, usable] : cases)
        EXPECT_EQ(!SshForwarding::socketPathProblem(path).has_value(), usable) << path;
}

// Adding and then removing the line must give back the exact bytes, including a missing final
// newline, CRLF endings or a leading blank line.
TEST(SshForwardingTest, TheIncludeLineGoesInOnceAtTheTopAndOutLeavingTheRest) {
    struct Case {
        const char* name;
        std::string config;
    };
    const Case cases[] = {
        {"none yet", ""},
        {"comments and hosts", "# my hosts\n\nHost *\n    ServerAliveInterval 30\n"},
        {"no final newline", "Host a\n    User b"},
        {"CRLF", "Host a\r\n    User b\r\n"},
        {"starting with a blank line", "\nHost a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto with = SshForwarding::withInclude(c.config, "~/.ssh/bellwick.conf");
        ASSERT_TRUE(with);
        EXPECT_TRUE(SshForwarding::includes(*with));
        const auto firstInclude = with->find("Include ~/.ssh/bellwick.conf");
        // For the empty config, find("Host") gives npos, the largest value, so the comparison
        // still holds as long as the Include was found.
        EXPECT_LT(firstInclude, with->find("Host")) << *with;
        // nullopt means there is nothing to change: the line is already in, or, for withoutInclude
        // below, there is none to take out.
        EXPECT_EQ(SshForwarding::withInclude(*with, "~/.ssh/bellwick.conf"), std::nullopt);
        EXPECT_EQ(SshForwarding::withoutInclude(*with), c.config);
        EXPECT_EQ(SshForwarding::withoutInclude(c.config), std::nullopt);
    }
    // Written by the user in any of ssh's ways, it counts, wherever it is.
    for (const char* line : {"include ~/.ssh/bellwick.conf", "  Include=bellwick.conf",
                             "Host *\n\tINCLUDE \"/home/me/.ssh/bellwick.conf\""})
        EXPECT_TRUE(SshForwarding::includes(line)) << line;
    // Neither a commented line nor a longer keyword that merely starts with Include counts.
    EXPECT_FALSE(SshForwarding::includes("# Include ~/.ssh/bellwick.conf\nIncludeX bellwick.conf"));
    // A path with a space has to be quoted, or ssh would read it as two separate patterns.
    const auto quoted = SshForwarding::withInclude("", "/home/a b/.ssh/bellwick.conf");
    EXPECT_NE(quoted->find("Include \"/home/a b/.ssh/bellwick.conf\"\n"), std::string::npos);
}

}  // namespace
}  // namespace bellwick::test
