/*
 * Checks what the tool tells about its caller and how that survives the trip over the bus. Each
 * case goes through hookContext(), which merges host, parent, forebears, working folder and
 * optional JSON input, then through busFields() and back through contextOf(), so the two
 * conversions must stay inverse to each other. The later tests cover the text line, which carries
 * less than the bus signal, and the walk up the process tree, run on a made-up proc folder so that
 * the pids are known.
 */
#include "HookContext.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "Forebears.h"
#include "agents/AgentLine.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

TEST(HookContextTest, TheToolTellsWhatItKnowsWithinTheBounds) {
    struct Case {
        const char* name;
        // An empty host leaves the "host" field out altogether.
        std::string host;
        // With parent 1 the pid, the ancestors and the namespace are all left out, even though
        // every case passes the forebears 40 and 4.
        int parent;
        const char* folder;
        std::optional<std::string> input;
        AgentEventFields expected;  // as the bus signal carries it
    };
    // Longer than the 64 characters a session may keep, so the bounds case expects exactly 64 of
    // these 100.
    const std::string longSession(100, 's');
    const std::string ns = "pid:[4026531836]";
    // Input that is no object, or is too large, counts as no input: 70000 bytes of padding cost
    // the session "s", while project "b" still comes from the folder.
    const Case cases[] = {
        {"no input",
         "desk",
         4242,
         "/home/u/src/bellwick",
         std::nullopt,
         {{"host", "desk"},
          {"project", "bellwick"},
          {"pid", "4242"},
          {"ancestors", "40 4"},
          {"pidns", ns}}},
        {"the input's folder and session",
         "",
         77,
         "/",
         R"({"cwd":"/home/u/src/other/","session_id":"9a1c","message":"Needs you"})",
         {{"project", "other"},
          {"session", "9a1c"},
          {"message", "Needs you"},
          {"pid", "77"},
          {"ancestors", "40 4"},
          {"pidns", ns}}},
        {"the minute reminder says it is one",
         "",
         1,
         "/srv/p",
         R"({"notification_type":"idle_prompt","message":"Waiting"})",
         {{"project", "p"}, {"message", "Waiting"}, {"reminder", "1"}}},
        {"an orphan tells no parent", "", 1, "/srv/p", std::nullopt, {{"project", "p"}}},
        {"the root folder names nothing",
         "",
         9,
         "/",
         std::nullopt,
         {{"pid", "9"}, {"ancestors", "40 4"}, {"pidns", ns}}},
        {"values of other types",
         "",
         9,
         "/a/b",
         R"({"cwd":7,"session_id":null,"message":["x"]})",
         {{"project", "b"}, {"pid", "9"}, {"ancestors", "40 4"}, {"pidns", ns}}},
        {"input that is no object",
         "",
         9,
         "/a/b",
         "[1,2]",
         {{"project", "b"}, {"pid", "9"}, {"ancestors", "40 4"}, {"pidns", ns}}},
        {"bounds and broken text",
         std::string(70, 'h') + "\n",
         9,
         "/a/b",
         R"({"session_id":")" + longSession + R"(","message":"bell\u0007 and \ud83d\udd14 ok"})",
         {{"host", std::string(64, 'h')},
          {"project", "b"},
          {"session", std::string(64, 's')},
          {"message", "bell and \xF0\x9F\x94\x94 ok"},
          {"pid", "9"},
          {"ancestors", "40 4"},
          {"pidns", ns}}},
        {"a folder name of broken bytes",
         "",
         9,
         "/a/\xFF\xFE",
         std::nullopt,
         {{"pid", "9"}, {"ancestors", "40 4"}, {"pidns", ns}}},
        {"input too large to parse again",
         "",
         9,
         "/a/b",
         R"({"session_id":"s","pad":")" + std::string(70000, 'x') + "\"}",
         {{"project", "b"}, {"pid", "9"}, {"ancestors", "40 4"}, {"pidns", ns}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto context = hookContext(c.host, c.parent, {40, 4}, c.folder, c.input);
        // The namespace is not part of the context; it is handed in here and comes out as "pidns"
        // beside a pid.
        const auto fields = busFields(context, ns);
        EXPECT_EQ(fields, c.expected);
        // What the listener reads back is what the tool meant, process fields and all.
        EXPECT_EQ(contextOf(fields), context);
    }
}

TEST(HookContextTest, TheForebearsAreBoundedAndALineLeavesTheProcessOut) {
    // More forebears than the limit allows, so that the cut shows in the length of the result.
    const std::vector<int> many(40, 9);
    const auto context = hookContext("desk", 50, many, "/a/b", std::nullopt);
    EXPECT_EQ(context.agentAncestors, std::vector<int>(AgentEventContext::ancestorsLimit, 9));
    // Parent 50 and the forebears are in the context, yet the line has only host and project.
    EXPECT_EQ(AgentLine::format("claude", "done", context),
              "bellwick1 claude done host=desk project=b\n");
}

TEST(HookContextTest, ForebearsAreReadFromProcUpToTheFirstProcess) {
    test::TempDir proc;
    // Writes the start of a stat line, such as "50 (sh) S 40 1 1 0 -1 4194560": the parent is the
    // second field after the bracketed name.
    auto stat = [&](int pid, const std::string& name, int parent) {
        proc.write(std::to_string(pid) + "/stat", std::to_string(pid) + " (" + name + ") S " +
                                                      std::to_string(parent) + " 1 1 0 -1 4194560");
    };
    stat(50, "sh", 40);
    stat(40, "node", 30);
    // Reading on from the first ")" would give parent 99; only the last one leads to 20.
    stat(30, "a) S 99 (odd", 20);  // a name that looks like fields
    stat(20, "gnome-terminal-", 1);
    // Two processes that name each other as parent, which a walk without a stop would follow for
    // ever.
    stat(70, "looping", 71);
    stat(71, "looping", 70);
    const std::string root = proc.path().string();
    // The list starts with the parent, not with 50 itself, and stops before process 1, the parent
    // of 20.
    EXPECT_EQ(forebearsOf(50, 16, root), (std::vector<int>{40, 30, 20}));
    // The limit cuts the far end: 20 is dropped and the nearest two stay.
    EXPECT_EQ(forebearsOf(50, 2, root), (std::vector<int>{40, 30}));
    EXPECT_EQ(forebearsOf(60, 16, root), std::vector<int>{}) << "an ended process";
    EXPECT_EQ(forebearsOf(70, 16, root), (std::vector<int>{71, 70})) << "a loop ends";
    EXPECT_EQ(parentOf(30, root), 20);
    EXPECT_GT(parentOf(::getpid()), 0) << "the real /proc";
}

}  // namespace
}  // namespace bellwick
