#include "HookContext.h"

#include <gtest/gtest.h>

namespace bellwick {
namespace {

TEST(HookContextTest, TheToolTellsWhatItKnowsWithinTheBounds) {
    struct Case {
        const char* name;
        int parent;
        const char* folder;
        std::optional<std::string> input;
        AgentEventFields expected;
    };
    const std::string longSession(100, 's');
    const Case cases[] = {
        {"no input",
         4242,
         "/home/u/src/bellwick",
         std::nullopt,
         {{"pid", "4242"}, {"project", "bellwick"}}},
        {"the input's folder and session",
         77,
         "/",
         R"({"cwd":"/home/u/src/other/","session_id":"9a1c","message":"Needs you"})",
         {{"pid", "77"}, {"project", "other"}, {"session", "9a1c"}, {"message", "Needs you"}}},
        {"an orphan tells no parent", 1, "/srv/p", std::nullopt, {{"project", "p"}}},
        {"the root folder names nothing", 9, "/", std::nullopt, {{"pid", "9"}}},
        {"values of other types",
         9,
         "/a/b",
         R"({"cwd":7,"session_id":null,"message":["x"]})",
         {{"pid", "9"}, {"project", "b"}}},
        {"input that is no object", 9, "/a/b", "[1,2]", {{"pid", "9"}, {"project", "b"}}},
        {"bounds and broken text",
         9,
         "/a/b",
         R"({"session_id":")" + longSession + R"(","message":"bell\u0007 and \ud83d\udd14 ok"})",
         {{"pid", "9"},
          {"project", "b"},
          {"session", std::string(64, 's')},
          {"message", "bell and \xF0\x9F\x94\x94 ok"}}},
        {"a folder name of broken bytes", 9, "/a/\xFF\xFE", std::nullopt, {{"pid", "9"}}},
        {"input too large to parse again",
         9,
         "/a/b",
         R"({"session_id":"s","pad":")" + std::string(70000, 'x') + "\"}",
         {{"pid", "9"}, {"project", "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hookContext(c.parent, c.folder, c.input), c.expected);
    }
}

}  // namespace
}  // namespace bellwick
