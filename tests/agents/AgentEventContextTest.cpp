// What a bus signal's fields give: the same bounds as a socket line's, and the process fields.
#include "agents/AgentEventContext.h"

#include <gtest/gtest.h>

namespace bellwick {
namespace {

// Runs one field list per row through contextOf and compares the whole context, so a field that
// should be ignored is also shown to leave the other members at their defaults.
TEST(AgentEventFieldsTest, EachKeyIsBoundedAndAnythingElseIgnored) {
    struct Case {
        const char* name;
        AgentEventFields fields;
        AgentEventContext expected;
    };
    // Both are longer than the bounds their row expects, 64 bytes for host, project and session
    // and 200 for message, so the cut itself is seen.
    const std::string longWord(100, 'p');
    const std::string longText(300, 'm');
    // Cutting at 64 bytes would split the last "é" (two bytes): it goes whole.
    const std::string accents = std::string(63, 'a') + "\xC3\xA9";
    // Expected contexts are filled by position: host, project, session, message, pid, ancestors,
    // then reminder where a row sets it. In the broken UTF-8 row, FF can start no character, C3 is
    // not followed by a continuation byte and goes alone while the "(" after it stays, and E2 82
    // lacks its third byte, which leaves "ok(".
    const Case cases[] = {
        {"nothing", {}, {}},
        {"every key",
         {{"host", "h"}, {"project", "p"}, {"session", "s"}, {"message", "m"}, {"pid", "77"}},
         {"h", "p", "s", "m", 77, {}}},
        {"unknown keys", {{"colour", "red"}, {"pidns", "pid:[1]"}}, {}},
        {"over the bounds",
         {{"host", longWord}, {"project", longWord}, {"session", longWord}, {"message", longText}},
         {std::string(64, 'p'),
          std::string(64, 'p'),
          std::string(64, 'p'),
          std::string(200, 'm'),
          std::nullopt,
          {}}},
        {"cut on a whole character",
         {{"project", accents}},
         {"", std::string(63, 'a'), "", "", std::nullopt, {}}},
        {"control characters dropped",
         {{"message", "line\none\ttab\x1b[31m\xC2\x85!"}},
         {"", "", "", "lineonetab[31m!", std::nullopt, {}}},
        {"broken UTF-8 dropped",
         {{"session", "ok\xFF\xC3(\xE2\x82"}},
         {"", "", "ok(", "", std::nullopt, {}}},
        {"a pid that is no positive number", {{"pid", "-3"}}, {}},
        {"a pid with more than digits", {{"pid", "12ab"}}, {}},
        {"a pid out of range", {{"pid", "99999999999999"}}, {}},
        {"the first of a key twice",
         {{"pid", "5"}, {"pid", "6"}, {"project", "a"}, {"project", "b"}},
         {"", "a", "", "", 5, {}}},
        {"ancestors", {{"ancestors", "41  7 1"}}, {"", "", "", "", std::nullopt, {41, 7, 1}}},
        {"a reminder", {{"reminder", "1"}}, {"", "", "", "", std::nullopt, {}, true}},
        {"a reminder only as 1, the first counting", {{"reminder", "yes"}, {"reminder", "1"}}, {}},
        {"ancestors up to the first that is no pid",
         {{"ancestors", "41 x 7"}},
         {"", "", "", "", std::nullopt, {41}}},
        {"ancestors bounded",
         {{"ancestors", "9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9"}},
         {"", "", "", "", std::nullopt, std::vector<int>(16, 9)}},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contextOf(c.fields), c.expected);
    }
}

}  // namespace
}  // namespace bellwick
