/*
 * Pins down two promises about the text of hook files: which commands count as Bellwick's own, and
 * that a parsed document is written back without loss. Recognition is checked against fixed
 * examples and against the output of the command builder, so the two must change together. The
 * second half parses the same content in three layouts and compares both the written text and the
 * meaning.
 */
#include "agents/HookGroups.h"

#include <gtest/gtest.h>

namespace bellwick::test {
namespace {

using namespace hookgroups;

TEST(HookGroups, OwnCommandsAreKnownByTheExactFormTheInstallersWrite) {
    // An own command is a double-quoted absolute path ending in /.bellwick/bin/bellwick-hook, one
    // space, the agent, one space and a word that agent uses. Near misses are foreign: "claude
    // needs_you" pairs Claude with a word of Codex, a trailing or doubled space breaks the form,
    // and an unescaped $ inside the quotes is not what the installers write.
    const std::pair<std::string, bool> cases[] = {
        {R"("/home/ann/.bellwick/bin/bellwick-hook" claude done)", true},
        {R"("/home/ann/.bellwick/bin/bellwick-hook" claude notification)", true},
        {R"("/home/ann/.bellwick/bin/bellwick-hook" codex done)", true},
        {R"("/home/ann/.bellwick/bin/bellwick-hook" codex needs_you)", true},
        {R"("/srv/home/a b/.bellwick/bin/bellwick-hook" codex done)", true},
        {R"("/h/a\"b\$c\`d\\e/.bellwick/bin/bellwick-hook" claude done)", true},
        {R"("/.bellwick/bin/bellwick-hook" claude done)", true},
        // The user's own commands that merely mention the tool.
        {"~/bin/log-bellwick-hook-calls.sh", false},
        {"notify-send 'bellwick-hook claude done'", false},
        {R"(/home/ann/.bellwick/bin/bellwick-hook claude done)", false},
        {R"("/home/ann/.bellwick/bin/bellwick-hook" claude done; rm -rf ~)", false},
        {R"("/home/ann/.bellwick/bin/bellwick-hook" claude done )", false},
        {R"("/home/ann/.bellwick/bin/bellwick-hook" claude needs_you)", false},
        {R"("/home/ann/.bellwick/bin/bellwick-hook" claude)", false},
        {R"("/home/ann/.bellwick/bin/bellwick-hook"  claude done)", false},
        {R"("/home/ann/bin/bellwick-hook" claude done)", false},
        {R"("/home/ann/.bellwick/bin/bellwick-hook-v2" claude done)", false},
        {R"("home/.bellwick/bin/bellwick-hook" claude done)", false},
        {R"("/home/$USER/.bellwick/bin/bellwick-hook" claude done)", false},
        {R"("/home/ann/.bellwick/bin/bellwick-hook)", false},
        {R"("\x/.bellwick/bin/bellwick-hook" claude done)", false},
        {R"("" claude done)", false},
        {"\"", false},
        {"", false},
    };
    for (const auto& [text, own] : cases) EXPECT_EQ(isOwnCommand(text), own) << text;

    // What the builder escapes, the recogniser must accept; otherwise a later install or removal
    // would not know its own entry in such a home.
    for (const char* home : {"/home/my home", "/h/quote\" ; x ; \"", "/h/$(x)", "/h/`x`",
                             "/h/back\\slash\\\"", "/h/tail\\"})
        EXPECT_TRUE(isOwnCommand(
            command(std::string(home) + "/.bellwick/bin/bellwick-hook", "codex", "needs_you")))
            << home;
}

TEST(HookGroups, WritingBackKeepsKeyOrderAndNumbersAsTheyWereRead) {
    // The values are ones a round trip through a double would alter: 1.50 would lose its zero, 1e3
    // its exponent, and the 23-digit integer does not fit 64 bits. "zeta" stands before "alpha" so
    // that sorting the keys would show.
    const std::string file = R"({
  "zeta": 1.50,
  "alpha": [
    1e3,
    -0.0,
    12345678901234567890123,
    -7,
    18446744073709551615,
    2.5E-3
  ],
  "empty": {},
  "none": [],
  "text": "ünï \"q\" \\ 🎵",
  "flag": false,
  "nothing": null
})";
    auto document = parseObject(file);
    ASSERT_TRUE(document);
    EXPECT_EQ(serialise(*document), file);

    // The same meaning whatever the layout it was read from.
    auto compact = parseObject(R"({"zeta":1.50,"alpha":[1e3,-0.0,12345678901234567890123,-7,)"
                               R"(18446744073709551615,2.5E-3],"empty":{},"none":[],)"
                               R"("text":"ünï \"q\" \\ 🎵","flag":false,"nothing":null})");
    ASSERT_TRUE(compact);
    // The layout comes from the writer, not the source: two-space indents, with an empty object or
    // list kept on one line.
    EXPECT_EQ(serialise(*compact), file);
    EXPECT_TRUE(sameDocument(*document, *compact));

    auto reordered = parseObject(R"({"alpha": [1e3, -0.0, 12345678901234567890123, -7,
        18446744073709551615, 2.5E-3], "zeta": 1.50, "none": [], "empty": {}, "flag": false,
        "nothing": null, "text": "ünï \"q\" \\ 🎵"})");
    ASSERT_TRUE(reordered);
    // Key order does not count when documents are compared, although writing keeps it.
    EXPECT_TRUE(sameDocument(*document, *reordered));
}

}  // namespace
}  // namespace bellwick::test
