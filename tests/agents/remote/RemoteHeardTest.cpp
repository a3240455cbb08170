// When each other machine last spoke, as the app notes it: the latest event of each host, the
// most recent hosts only, written once a second at most however fast events come, and read back
// the same by the command line. The first after a quiet second is written at once.
#include "agents/remote/RemoteHeard.h"

#include <gtest/gtest.h>

#include "support/MemoryFiles.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

class RemoteHeardTest : public ::testing::Test {
  protected:
    std::chrono::system_clock::time_point now() const {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(1'800'000'000'000)) +
               (queue.now() - start);
    }
    int writes() const { return files.writes; }

    VirtualQueue queue;
    TimePoint start = queue.now();
    MemoryFiles files;
    std::filesystem::path path = "/home/me/.config/bellwick/remote-heard.json";
};

TEST_F(RemoteHeardTest, KeepsTheLatestEventOfTheMostRecentHostsAndWritesThemOnceASecond) {
    RemoteHeard heard(files, path, queue, [this] { return now(); });
    for (int i = 0; i < 1000; ++i) {
        heard.record("host" + std::to_string(i % 40), "claude", i % 2 ? "done" : "needs_you",
                     "p" + std::to_string(i));
        queue.advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(writes(), 2) << "the first at once, then one a second";
    queue.advanceSeconds(1);
    EXPECT_EQ(writes(), 2) << "nothing came after the last write";
    const auto saved = RemoteHeard::read(files, path);
    ASSERT_EQ(saved.size(), RemoteHeard::hostLimit);
    EXPECT_EQ(saved, heard.events());
    EXPECT_EQ(saved.front().host, "host39");
    EXPECT_EQ(saved.front().project, "p999");
    EXPECT_EQ(saved.front().event, "done");
    EXPECT_EQ(saved.back().host, "host8") << "the 32 most recent hosts";
    for (std::size_t i = 1; i < saved.size(); ++i) EXPECT_GT(saved[i - 1].at, saved[i].at);
    const auto quiet = writes();
    queue.advanceSeconds(10);
    EXPECT_EQ(writes(), quiet) << "nothing new, nothing written";
}

TEST_F(RemoteHeardTest, AFileThatCannotBeUnderstoodHoldsNothingAndIsReplacedByTheNext) {
    for (const char* bytes : {"", "not json", "[]", "{\"hosts\": 3}",
                              "{\"hosts\": [3, {\"at\": 1}, {\"host\": \"\"}]}"}) {
        files.put(path, bytes);
        EXPECT_TRUE(RemoteHeard::read(files, path).empty()) << bytes;
        RemoteHeard heard(files, path, queue, [this] { return now(); });
        EXPECT_TRUE(heard.events().empty());
        heard.record("remotebox", "codex", "done", "");
        heard.flush();
        EXPECT_EQ(RemoteHeard::read(files, path).size(), 1U) << bytes;
    }
}

}  // namespace
}  // namespace bellwick::test
