// The words said for a project's name, as a listener should hear them.
#include "agents/SpokenName.h"

#include <gtest/gtest.h>

#include <string>

namespace bellwick::test {
namespace {

TEST(SpokenNameTest, NamesAreSaidAsWordsWithAbbreviationsSpelled) {
    struct Case {
        const char* name;
        const char* spoken;
    };
    const Case cases[] = {
        {"my-api_v2", "my A P I v 2"},
        {"bellwick", "bellwick"},
        {"Bellwick", "bellwick"},
        {"api-server", "A P I server"},
        {"dotfiles", "dotfiles"},
        {"web-app", "web app"},
        {"web.app", "web app"},
        {"web__app", "web app"},
        // camelCase and PascalCase, with an acronym inside or at either end
        {"myWebApp", "my web app"},
        {"HTTPServer", "H T T P server"},
        {"parseJSON", "parse json"},
        {"getURLPath", "get U R L path"},
        {"iOSApp", "i O S app"},
        // chunks without a vowel, capitals, and short ones that are no word
        {"src", "S R C"},
        {"html-docs", "H T M L docs"},
        {"GRPC", "G R P C"},
        {"cli", "C L I"},
        {"ui-kit", "U I kit"},
        {"README", "readme"},
        {"NOTES", "notes"},
        {"AWS-infra", "A W S infra"},
        {"k8s-infra", "k 8 s infra"},
        // numbers, and digit runs that read as codes
        {"v2", "v 2"},
        {"app2024", "app 2024"},
        {"build-20240101", "build 2 0 2 4 0 1 0 1"},
        {"agent007", "agent 0 0 7"},
        {"python3.11", "python 3 11"},
        // separators of every kind, leading, trailing and repeated
        {"--my  project--", "my project"},
        {"a+b@c", "a b c"},
        {"", ""},
        {"-_.", ""},
        // letters beyond ASCII stay in their word
        {"caf\xc3\xa9-app", "caf\xc3\xa9 app"},
    };
    for (const auto& c : cases) EXPECT_EQ(spokenName(c.name), c.spoken) << '"' << c.name << '"';
}

TEST(SpokenNameTest, TheLineNamesTheHostOfAnotherMachine) {
    struct Case {
        const char* project;
        const char* host;
        const char* line;
    };
    const Case cases[] = {
        {"bellwick", "", "bellwick"},
        {"bellwick", "build-box", "bellwick, on build box"},
        {"my-api_v2", "gpu01", "my A P I v 2, on G P U 0 1"},
        {"", "build-box", ""},
        {"---", "build-box", ""},
        {"bellwick", "...", "bellwick"},
        {"bellwick", "desk", "bellwick"},  // this machine, as the agent socket names it
    };
    for (const auto& c : cases) {
        AgentEventContext context;
        context.project = c.project;
        context.host = c.host;
        EXPECT_EQ(spokenEventLine(context, "desk"), c.line) << c.project << " @ " << c.host;
    }
}

TEST(SpokenNameTest, TheLongestNamesStayWithinTheSpokenLineBound) {
    AgentEventContext context;
    context.project = std::string(AgentEventContext::projectLimit, 'x');
    context.host = std::string(AgentEventContext::hostLimit, 'z');
    const auto line = spokenEventLine(context);
    EXPECT_LE(line.size(), spokenLineLimit);
}

}  // namespace
}  // namespace bellwick::test
