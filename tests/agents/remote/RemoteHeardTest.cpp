// When each other machine last spoke, as the app notes it: the latest event of each host, the
// most recent hosts only, written once a second at most however fast events come, and read back
// the same by the command line. The first after a quiet second is written at once.
#include "agents/remote/RemoteHeard.h"

#include <gtest/gtest.h>

#include "agents/remote/HeardAgentBus.h"
#include "support/CountingQueue.h"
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

// The socket as the bus sees it: handlers by name, called from the test.
class FakeWayIn final : public AgentBus {
  public:
    bool addObserver(const std::string& name, Handler handler) override {
        handlers[name] = std::move(handler);
        return true;
    }
    void removeAllObservers() override { handlers.clear(); }
    void arrive(const std::string& name, const std::string& host) {
        AgentEventContext context;
        context.host = host;
        context.project = "shop";
        handlers.at(name)(context);
    }
    std::map<std::string, Handler> handlers;
};

TEST_F(RemoteHeardTest, EveryEventWithAHostIsNotedOnTheMainQueueOneTaskForAFlood) {
    RemoteHeard heard(files, path, queue, [this] { return now(); });
    FakeWayIn socket;
    CountingQueue counting(queue);
    HeardAgentBus bus(socket, counting, heard);
    int played = 0;
    for (const auto& row : agentTable())
        for (const auto& event : row.events)
            ASSERT_TRUE(bus.addObserver(notificationName(row, event),
                                        [&](const AgentEventContext&) { ++played; }));
    for (int i = 0; i < 10000; ++i)
        socket.arrive(
            i % 2 ? "com.bellwick.agent.codex.done" : "com.bellwick.agent.claude.needs_you",
            i % 3 ? "buildbox" : "devbox");
    socket.arrive("com.bellwick.agent.claude.done", "");  // this desktop's own: no host
    EXPECT_EQ(played, 10001) << "every event still goes on";
    EXPECT_EQ(counting.posts, 1) << "one task waits, however many arrive";
    EXPECT_TRUE(heard.events().empty()) << "nothing before the main queue runs";
    queue.runPending();
    ASSERT_EQ(heard.events().size(), 2U);
    // The last of each host's: devbox's was the 10,000th, buildbox's the one before.
    const auto& devbox = heard.events()[0].host == "devbox" ? heard.events()[0] : heard.events()[1];
    EXPECT_EQ(devbox.agent, "codex");
    EXPECT_EQ(devbox.event, "done");
    EXPECT_EQ(devbox.project, "shop");
    const auto& buildbox = &devbox == &heard.events()[0] ? heard.events()[1] : heard.events()[0];
    EXPECT_EQ(buildbox.host, "buildbox");
    EXPECT_EQ(buildbox.agent, "claude");
    EXPECT_EQ(buildbox.event, "needs_you");

    // Once the bus is gone, what still waits is dropped.
    socket.arrive("com.bellwick.agent.claude.done", "later");
    {
        HeardAgentBus gone(socket, counting, heard);
        EXPECT_TRUE(gone.addObserver("com.bellwick.agent.claude.done", [](const auto&) {}));
        socket.arrive("com.bellwick.agent.claude.done", "dropped");
    }
    queue.runPending();
    for (const auto& e : heard.events()) EXPECT_NE(e.host, "dropped");
}

}  // namespace
}  // namespace bellwick::test
