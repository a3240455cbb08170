// Cutting a connection's bytes into lines, whatever sizes they come in.
#include "agents/AgentLineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/AgentLine.h"

namespace bellwick::test {
namespace {

// What came out of one buffer: the lines in order, copied out of the views the callback gets, and
// the sum of what the append calls returned.
struct Fed {
    std::vector<std::string> lines;
    std::size_t overLong = 0;
};

// Feeds the chunks in turn.
Fed feed(const std::vector<std::string>& chunks) {
    // One buffer takes all the chunks, since the start of a line has to survive from one append to
    // the next.
    AgentLineBuffer buffer;
    Fed fed;
    for (const auto& chunk : chunks)
        fed.overLong +=
            buffer.append(chunk, [&](std::string_view l) { fed.lines.emplace_back(l); });
    return fed;
}

TEST(AgentLineBufferTest, LinesComeWholeAndBoundedHoweverTheBytesArrive) {
    // The bound counts the newline: maxBytes - 1 letters and "\n" make exactly maxBytes and pass,
    // while maxBytes letters and "\n" are one byte over.
    const std::string longest(AgentLine::maxBytes - 1, 'a');  // with its newline: the bound
    const std::string tooLong(AgentLine::maxBytes, 'b');
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::size_t overLong;
    };
    // An over-long line is dropped whole and counted once, however many chunks it spans. The three
    // chunks of 600 bytes give a count of 1, and the newline that finally ends them yields no
    // empty line, so "after" is the first line delivered.
    const Case cases[] = {
        {"one line", {"x y\n"}, {"x y"}, 0},
        {"two in one chunk", {"a\nb\n"}, {"a", "b"}, 0},
        {"one over chunks", {"a", "b", "c\n"}, {"abc"}, 0},
        {"byte by byte", {"h", "i", "\n", "y", "o", "\n"}, {"hi", "yo"}, 0},
        {"no newline at the end: not a line", {"a\nb"}, {"a"}, 0},
        {"empty lines are lines", {"\n\n"}, {"", ""}, 0},
        {"the longest line", {longest + "\n"}, {longest}, 0},
        {"the longest line in pieces",
         {longest.substr(0, 500), longest.substr(500), "\n"},
         {longest},
         0},
        {"one byte over, whole", {tooLong + "\nnext\n"}, {"next"}, 1},
        {"one byte over, in pieces",
         {tooLong.substr(0, 1000), tooLong.substr(1000), "\nnext\n"},
         {"next"},
         1},
        {"over-long before its newline arrives",
         {std::string(600, 'c'), std::string(600, 'c'), std::string(600, 'c'), "\nafter\n"},
         {"after"},
         1},
        {"a mebibyte in one line, then a line", {std::string(1 << 20, 'z') + "\nok\n"}, {"ok"}, 1},
        {"two over-long lines", {tooLong + "\n" + tooLong + "\nok\n"}, {"ok"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fed fed = feed(c.chunks);
        // Comparing the whole list also shows that no piece of a dropped line is delivered and
        // that the line after it arrives undamaged.
        EXPECT_EQ(fed.lines, c.lines);
        EXPECT_EQ(fed.overLong, c.overLong);
    }
}

}  // namespace
}  // namespace bellwick::test
