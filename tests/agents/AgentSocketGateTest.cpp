// Who the agent socket lets in, how much each may send, and what becomes an event, in virtual
// time.
#include "agents/AgentSocketGate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/CapturingLog.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

// A fixed number rather than the real uid, so the outcome does not depend on the account that runs
// the tests.
constexpr unsigned kOwnUid = 1000;

// Runs one gate against virtual time: tests push bytes in through received(), and each accepted
// line comes back through the callback as a short text in events. Drops show up only in log.
class AgentSocketGateTest : public ::testing::Test {
  protected:
    explicit AgentSocketGateTest(AgentSocketLimits limits = {}) : limits_(limits) {}

    // The gate is built on first use, with the limits the fixture was given. The one queue is
    // passed twice, so advancing it moves both the rate limits and the delayed log summary.
    AgentSocketGate& gate() {
        if (!gate_)
            gate_.emplace(
                queue, queue, &log, kOwnUid,
                [this](const AgentLine& line) {
                    // A claude done line with project=web is recorded as "claude done in web";
                    // without a project the " in " part is left out.
                    events.push_back(
                        std::string(line.agent->name) + " " + std::string(line.event->member) +
                        (line.context.project.empty() ? "" : " in " + line.context.project));
                },
                limits_);
        return *gate_;
    }
    // A refusal fails the test here but still returns 0, so the caller carries on instead of
    // reading an empty optional.
    AgentSocketGate::ConnectionId connect(unsigned uid = kOwnUid) {
        auto admission = gate().admit(uid);
        EXPECT_TRUE(admission.admitted);
        return admission.admitted.value_or(0);
    }

    AgentSocketLimits limits_;
    VirtualQueue queue;
    CapturingLog log;
    // Declared after the limits, queue and log it is built with, so it is destroyed before them.
    std::optional<AgentSocketGate> gate_;
    std::vector<std::string> events;
};

TEST_F(AgentSocketGateTest, OnlyTheAppsOwnUserAndRootGetIn) {
    struct Case {
        const char* name;
        std::optional<unsigned> uid;
        bool admitted;
    };
    const Case cases[] = {
        {"own uid", kOwnUid, true},
        {"root", 0u, true},
        {"another user", 65534u, false},
        {"the next uid", kOwnUid + 1, false},
        {"a peer that cannot be told", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto admission = gate().admit(c.uid);
        EXPECT_EQ(admission.admitted.has_value(), c.admitted);
        EXPECT_FALSE(admission.evicted);
    }
    // Only the own uid and root count as open; the three refused peers take no place.
    EXPECT_EQ(gate().openConnections(), 2u);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "Bellwick: agent socket: dropped a connection: uid 65534");
}

TEST_F(AgentSocketGateTest, EachLineIsOneEventWithItsContextAndNothingElseCounts) {
    const auto id = connect();
    gate().received(id, "bellwick1 claude done project=web\n");
    // An unknown agent and an empty line give no event, and neither stops the good line between
    // them.
    gate().received(id, "bellwick1 nosuch done\nbellwick1 codex needs_you\n\n");
    // The over-long line is dropped only up to its newline, so the gemini line in the same chunk
    // still counts.
    gate().received(id, std::string(5000, 'x') + "\nbellwick1 gemini done\n");
    // An unfinished line is held for its connection: qwen is missing from the events until the
    // lone newline below completes it.
    gate().received(id, "bellwick1 qwen done");  // no newline yet
    EXPECT_EQ(events,
              (std::vector<std::string>{"claude done in web", "codex needs_you", "gemini done"}));
    gate().received(id, "\n");
    EXPECT_EQ(events.back(), "qwen done");
    gate().closed(id);
    gate().received(id, "bellwick1 claude done\n");
    EXPECT_EQ(events.size(), 4u) << "nothing from a closed connection";
}

TEST_F(AgentSocketGateTest, AFloodingConnectionIsHeldToItsRateAndOthersStillGetThrough) {
    const auto flooder = connect();
    std::string flood;
    // All thousand lines arrive at one virtual moment, so no allowance can grow back while they
    // are read.
    for (int i = 0; i < 1000; ++i) flood += "bellwick1 codex done\n";
    gate().received(flooder, flood);
    EXPECT_EQ(events.size(), 8u) << "the burst, then nothing";

    const auto hook = connect();
    gate().received(hook, "bellwick1 claude needs_you\n");
    EXPECT_EQ(events.back(), "claude needs_you") << "a flood elsewhere does not hold it";

    // So far there are nine events, eight from the flooder and one from the hook. One second gives
    // the flooder four more lines, not a fresh burst of eight, which makes 13.
    queue.advanceSeconds(1.0);
    gate().received(flooder, flood);
    EXPECT_EQ(events.size(), 9u + 4u) << "a second's worth";
}

TEST_F(AgentSocketGateTest, LogsTheFirstDropAtOnceAndSumsUpTheRest) {
    const auto id = connect();
    std::string flood;
    // With the line before, 8 within the burst and 100 over it.
    for (int i = 0; i < 107; ++i) flood += "bellwick1 codex done\n";
    gate().received(id, "bellwick1 claude nothing\n");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Bellwick: agent socket: dropped a line: unknown event");
    gate().received(id, flood + std::string(2000, 'x') + "\n");
    EXPECT_EQ(log.lines.size(), 1u) << "no line per drop";
    // No further traffic is needed: the summary comes from a task on the queue.
    queue.advanceSeconds(10);
    ASSERT_EQ(log.lines.size(), 2u);
    // The unknown event already used one of the eight, so seven of the 107 lines pass and 100 are
    // over the rate. The 2000-byte line is counted under its own reason.
    EXPECT_EQ(log.lines[1],
              "Bellwick: agent socket: dropped in the last 10 s: over the rate (100), "
              "over-long line (1)");
    queue.advanceSeconds(30);
    EXPECT_EQ(log.lines.size(), 2u) << "a quiet spell is not reported";
    gate().received(id, "bellwick1 claude nothing\n");
    EXPECT_EQ(log.lines.size(), 3u) << "after it, the next drop is logged at once";
}

class AgentSocketGateLimitsTest : public AgentSocketGateTest {
  protected:
    // The tests below rest on the first three numbers: three connections open at once, a burst of
    // five accepts, then two more a second.
    AgentSocketGateLimitsTest() : AgentSocketGateTest(AgentSocketLimits{3, 5, 2, 8, 4}) {}
};

TEST_F(AgentSocketGateLimitsTest, ANewConnectionClosesTheOneSilentLongest) {
    // The small steps give each connection its own last-heard time. When the fourth arrives, first
    // was heard at 0.3 s, second at 0.1 s and third at 0.2 s, so second has to go although first
    // is the oldest.
    const auto first = connect();
    queue.advanceSeconds(0.1);
    const auto second = connect();
    queue.advanceSeconds(0.1);
    const auto third = connect();
    queue.advanceSeconds(0.1);
    gate().received(first, "bellwick1 claude");  // heard of again, though no line yet
    const auto admission = gate().admit(kOwnUid);
    ASSERT_TRUE(admission.admitted);
    EXPECT_EQ(admission.evicted, second);
    EXPECT_EQ(gate().openConnections(), 3u);
    // The half line sent before the eviction is still there and becomes "claude done", while the
    // evicted connection's line is ignored.
    gate().received(first, " done\n");
    gate().received(second, "bellwick1 codex done\n");
    gate().received(*admission.admitted, "bellwick1 gemini done\n");
    EXPECT_EQ(events, (std::vector<std::string>{"claude done", "gemini done"}));
    (void)third;
}

TEST_F(AgentSocketGateLimitsTest, ConnectionsAreAcceptedAtTheirRate) {
    // Only three may be open, so the fourth and fifth admissions each push out an earlier
    // connection; the accept rate is counted apart from that.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(gate().mayAccept()) << i;
        gate().admit(kOwnUid);
    }
    EXPECT_FALSE(gate().mayAccept()) << "the burst is spent";
    // At two a second the next share is half a second away; the narrow range leaves room for
    // rounding.
    const Duration wait = gate().acceptDelay();
    EXPECT_GT(wait, seconds(0.49));
    EXPECT_LE(wait, seconds(0.51));
    queue.advance(wait);
    EXPECT_TRUE(gate().mayAccept());
    gate().admit(65534);  // a refused one costs its share too
    EXPECT_FALSE(gate().mayAccept());
    EXPECT_EQ(gate().acceptDelay() > Duration::zero(), true);
}

}  // namespace
}  // namespace bellwick::test
