// The agent socket's line: what a line may say, what the tool writes, and the bounds of both.
#include "agents/AgentLine.h"

#include <gtest/gtest.h>

#include <string>

namespace bellwick::test {
namespace {

using namespace std::string_literals;

// Checks the bound by itself, with the limit given by the row, apart from any line or signal that
// carries the value.
TEST(AgentEventContextTest, ValuesKeepValidUtf8WithoutControlsWithinTheirBound) {
    struct Case {
        const char* name;
        std::string raw;
        std::size_t limit;
        std::string expected;
    };
    // Some literals are split because a hex escape swallows every hex digit after it: "\x7fd"
    // would be read as one escape. The s suffix keeps the NUL inside the string, where a plain
    // literal would end at it. In the last row the raw text is 7 bytes with a limit of 4, and all
    // four letters stay because the newlines are dropped before anything is counted.
    const Case cases[] = {
        {"plain", "bellwick", 64, "bellwick"},
        {"C0, DEL and C1 dropped",
         "a\nb\tc\x7f"
         "d\xc2\x85"
         "e\x1b[31m",
         64, "abcde[31m"},
        {"a NUL dropped", "a\0b"s, 64, "ab"},
        {"stray bytes dropped",
         "a\xff\xfe"
         "b\x80"
         "c",
         64, "abc"},
        {"an overlong form is no character",
         "a\xc0\xaf"
         "b",
         64, "ab"},
        {"a surrogate is no character",
         "a\xed\xa0\x80"
         "b",
         64, "ab"},
        {"a sequence cut short", "ab\xe2\x82", 64, "ab"},
        {"cut at the bound", std::string(100, 'x'), 64, std::string(64, 'x')},
        // "é" is two bytes: the one that would straddle the bound goes whole.
        {"cut at a character boundary", "aaa\xc3\xa9", 4, "aaa"},
        {"four-byte characters kept", "\xf0\x9f\x8e\x89!", 64, "\xf0\x9f\x8e\x89!"},
        {"controls do not count against the bound", "\n\n\nabcd", 4, "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boundedContextValue(c.raw, c.limit), c.expected);
    }
}

// Builds the line from the table itself, so an agent or event added there is covered with no
// change here.
TEST(AgentLineTest, ReadsAgentEventAndContextOfEveryRow) {
    for (const AgentRow& row : agentTable())
        for (const AgentEvent& event : row.events) {
            // Percent escapes stand for bytes: %20 comes back as a space and %21 as "!".
            const std::string text = "bellwick1 " + std::string(row.name) + " " +
                                     std::string(event.member) +
                                     " host=build-1 project=my%20app session=4f2e "
                                     "message=Needs%20you%21";
            const auto line = AgentLine::parse(text, agentTable());
            ASSERT_TRUE(line) << text;
            // Compares addresses, not names: a parsed line points into the table it was given.
            // That is why the loops above bind by reference, and why the table has to outlive the
            // line.
            EXPECT_EQ(line->agent, &row);
            EXPECT_EQ(line->event, &event);
            EXPECT_EQ(
                line->context,
                (AgentEventContext{"build-1", "my app", "4f2e", "Needs you!", std::nullopt, {}}));
        }
}

// The reason comes back through the optional third argument, which the other tests leave out.
TEST(AgentLineTest, LinesThatAreNoEventAreDroppedWithTheirReason) {
    struct Case {
        std::string line;
        const char* problem;
    };
    // Words are split at single spaces, so a doubled, leading or trailing space is malformed.
    // Events go by their member name: "notification", the word Claude's hook command passes to the
    // tool, is unknown here. A newline left on the line becomes part of the event word, so the
    // caller has to take it off before parsing.
    const Case cases[] = {
        {"", "malformed line"},
        {"bellwick1", "malformed line"},
        {"bellwick1 claude", "malformed line"},
        {"bellwick1  claude done", "malformed line"},
        {"bellwick1 claude done ", "malformed line"},
        {" bellwick1 claude done", "malformed line"},
        {"bellwick2 claude done", "unknown version"},
        {"BELLWICK1 claude done", "unknown version"},
        {"bellwick1 Claude done", "unknown agent"},
        {"bellwick1 nosuchagent done", "unknown agent"},
        {"bellwick1 claude notification", "unknown event"},
        {"bellwick1 claude done project", "malformed line"},
        {"bellwick1 claude done =x", "malformed line"},
        {"bellwick1 claude done Project=x", "malformed line"},
        {"bellwick1 claude done project=a%2", "malformed value"},
        {"bellwick1 claude done project=a%zz", "malformed value"},
        {"bellwick1 claude done project=a/b", "malformed value"},
        {"bellwick1 claude done project=a\tb", "malformed value"},
        {"bellwick1 claude done project=a project=b", "repeated key"},
        {"bellwick1 claude needs_you reminder=1 reminder=1", "repeated key"},
        {"bellwick1 claude done\n", "unknown event"},
        {"bellwick1 claude done project=" + std::string(1100, 'a'), "over-long line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh for each row, so a reason left by the row before cannot pass for this one's.
        std::string_view problem;
        EXPECT_FALSE(AgentLine::parse(c.line, agentTable(), &problem));
        EXPECT_EQ(problem, c.problem);
    }
}

// Keys that are not known are passed over without failing the line, which lets a newer sender add
// some.
TEST(AgentLineTest, UnknownKeysAPidAndACarriageReturnAreIgnored) {
    const auto line = AgentLine::parse(
        "bellwick1 codex needs_you pid=1 colour=blue project=p future_key=%41\r", agentTable());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->event->member, "needs_you");
    // The pid is dropped here although a bus signal's pid is kept: a line can come from another
    // machine, where the number names no process of this one.
    EXPECT_EQ(line->context, (AgentEventContext{"", "p", "", "", std::nullopt, {}}));
}

// The bounds apply after decoding. The message decodes to a, newline, b, escape, "[2J", é and a
// stray FF byte; the newline, the escape and the FF go, and "ab[2J" with the é stays.
TEST(AgentLineTest, DecodedValuesAreBoundedAsEveryContextIs) {
    const auto line =
        AgentLine::parse("bellwick1 claude done project=" + std::string(80, 'p') +
                             " message=a%0Ab%1B%5B2J%C3%A9%FF" + " session=" + std::string(70, 's'),
                         agentTable());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->context.project, std::string(64, 'p'));
    EXPECT_EQ(line->context.session, std::string(64, 's'));
    EXPECT_EQ(line->context.message, "ab[2J\xc3\xa9");
}

TEST(AgentLineTest, WhatTheToolWritesReadsBackAsItWasMeant) {
    const AgentEventContext context{"build-1.example", "my app",
                                    "9a1c-77",         "Claude needs your permission to use Bash",
                                    std::nullopt,      {}};
    // The order of the keys is part of what is compared: host, project, session, then message.
    const std::string text = AgentLine::format("claude", "needs_you", context);
    EXPECT_EQ(text,
              "bellwick1 claude needs_you host=build-1.example project=my%20app session=9a1c-77 "
              "message=Claude%20needs%20your%20permission%20to%20use%20Bash\n");
    ASSERT_TRUE(text.ends_with('\n'));
    // format ends the line with a newline and parse wants it without one, so the last byte is cut
    // off here.
    const auto line =
        AgentLine::parse(std::string_view(text).substr(0, text.size() - 1), agentTable());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->context, context);
    // Empty values are left out altogether, so an empty context gives just the three leading
    // words.
    EXPECT_EQ(AgentLine::format("codex", "done", {}), "bellwick1 codex done\n");
}

TEST(AgentLineTest, TheLongestContextStillFitsInOneLineWithTheMessageCutAtACharacter) {
    // Every byte escaped, every value at its bound: the message gives way.
    const std::string euro = "\xe2\x82\xac";  // three bytes, nine once encoded
    // Each of the three values is cut to 64 bytes and takes 192 once every byte is escaped, 576
    // together, before the message gets what room is left.
    AgentEventContext context;
    context.host = std::string(100, '!');
    context.project = std::string(100, '#');
    context.session = std::string(100, '%');
    context.reminder = true;
    // 300 bytes before encoding, which is also over the message's own bound of 200.
    for (int i = 0; i < 100; ++i) context.message += euro;
    const std::string text = AgentLine::format("opencode", "needs_you", context);
    EXPECT_LE(text.size(), AgentLine::maxBytes);
    // One more euro sign would add nine bytes, so a line of maxBytes - 9 or less would still have
    // had room for it.
    EXPECT_GT(text.size(), AgentLine::maxBytes - 9) << "as much of the message as fits";
    const auto line =
        AgentLine::parse(std::string_view(text).substr(0, text.size() - 1), agentTable());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->context.host, std::string(64, '!'));
    EXPECT_EQ(line->context.session, std::string(64, '%'));
    EXPECT_FALSE(line->context.message.empty());
    // Each character has three bytes, so any remainder would mean that one was split.
    EXPECT_EQ(line->context.message.size() % euro.size(), 0u) << "whole characters only";
    // The flag is written ahead of the message, so shortening the message cannot cost it.
    EXPECT_TRUE(line->context.reminder);
}

// A value other than 1 is no error: the line still parses and its other keys still count, just
// without the flag.
TEST(AgentLineTest, AReminderIsOneFlagThatOnlyOneReadsAsSet) {
    struct Case {
        const char* text;
        bool reminder;
    };
    const Case cases[] = {
        {"bellwick1 claude needs_you session=s reminder=1", true},
        {"bellwick1 claude needs_you reminder=1 session=s", true},
        {"bellwick1 claude needs_you session=s", false},
        {"bellwick1 claude needs_you session=s reminder=0", false},
        {"bellwick1 claude needs_you session=s reminder=yes", false},
        {"bellwick1 claude needs_you session=s reminder=", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto line = AgentLine::parse(c.text, agentTable());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->context.session, "s");
        EXPECT_EQ(line->context.reminder, c.reminder);
    }
    // The writing side: a set flag goes out as reminder=1 between session and message, and an
    // unset one is not written, as the lines expected in the tests above show.
    AgentEventContext context;
    context.session = "s";
    context.message = "waiting";
    context.reminder = true;
    EXPECT_EQ(AgentLine::format("claude", "needs_you", context),
              "bellwick1 claude needs_you session=s reminder=1 message=waiting\n");
}

}  // namespace
}  // namespace bellwick::test
