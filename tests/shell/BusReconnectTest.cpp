/*
 * Drives BusReconnect on a virtual clock, with the result of each attempt scripted by the test. A
 * call to lost() starts a sequence, advancing the queue makes the attempts fall due, and the
 * callbacks note the virtual time of each attempt and of giving up. The tests compare those times
 * and the log lines with the expected schedule, so minutes of waiting cost no real time.
 */
#include "shell/BusReconnect.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/CapturingLog.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

using Outcome = BusReconnect::Outcome;

class BusReconnectTest : public ::testing::Test {
  protected:
    BusReconnect reconnect{queue, log,
                           [this] {
                               attemptsAt.push_back(toSeconds(queue.elapsed()));
                               // A default Attempt counts as success: with an empty script the
                               // first attempt, at 0.25 s, brings the bus back.
                               if (outcomes.empty()) return BusReconnect::Attempt{};
                               auto outcome = outcomes.front();
                               outcomes.pop_front();
                               return BusReconnect::Attempt{outcome, "no bus"};
                           },
                           [this] { gaveUpAt.push_back(toSeconds(queue.elapsed())); }};

    // Lets a few minutes of virtual time go by, in small steps.
    void wait() {
        // 3600 steps of 50 ms make 180 s, well past the 60 s after which reconnecting ends. The
        // expected times are all multiples of 50 ms, so they fall on step boundaries.
        for (int i = 0; i < 3 * 60 * 20; ++i) queue.advance(std::chrono::milliseconds(50));
    }

    VirtualQueue queue;
    CapturingLog log;
    std::deque<Outcome> outcomes;  // of the attempts in turn; then they work
    std::vector<double> attemptsAt;
    std::vector<double> gaveUpAt;
};

TEST_F(BusReconnectTest, AttemptsComeFurtherApartUntilOneWorksOrAMinuteHasPassed) {
    struct Case {
        const char* what;
        std::deque<Outcome> outcomes;
        std::vector<double> attemptsAt;
        std::vector<double> gaveUpAt;
        const char* lastLine;
    };
    // Twenty failures outnumber the nine attempts that fit into a minute, so the script cannot run
    // out and turn into a success.
    const std::vector<Outcome> never(20, Outcome::later);
    // The waits double from 0.25 s up to 8 s and are then held at 15 s: 7.75 + 8 = 15.75, + 15 =
    // 30.75, + 15 = 45.75. Another 15 would pass the minute, so the last wait is cut to 14.25 and
    // ends at 60.
    const Case cases[] = {
        {"back at once", {}, {0.25}, {}, "Bellwick: back on the session bus after 1 attempt"},
        {"back at the fourth",
         {Outcome::later, Outcome::later, Outcome::later},
         {0.25, 0.75, 1.75, 3.75},
         {},
         "Bellwick: back on the session bus after 4 attempts"},
        {"never back",
         {never.begin(), never.end()},
         {0.25, 0.75, 1.75, 3.75, 7.75, 15.75, 30.75, 45.75, 60},
         {60},
         "Bellwick: the session bus has not come back in 60 s (no bus); quitting with status 1"},
        {"back, but it can never rejoin",
         {Outcome::later, Outcome::never},
         {0.25, 0.75},
         {0.75},
         "Bellwick: cannot rejoin the session bus (no bus); quitting with status 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        outcomes = c.outcomes;
        attemptsAt.clear();
        gaveUpAt.clear();
        log.lines.clear();
        // The clock and the BusReconnect are shared by the cases, so times are taken relative to
        // this start. Quarter seconds are exact in a double, which lets the comparisons below use
        // plain equality.
        const double start = toSeconds(queue.elapsed());
        reconnect.lost("closed");
        EXPECT_TRUE(reconnect.reconnecting());
        wait();
        EXPECT_FALSE(reconnect.reconnecting());
        for (auto& t : attemptsAt) t -= start;
        for (auto& t : gaveUpAt) t -= start;
        EXPECT_EQ(attemptsAt, c.attemptsAt);
        EXPECT_EQ(gaveUpAt, c.gaveUpAt);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.front(), "Bellwick: lost the session bus (closed); reconnecting");
        EXPECT_EQ(log.lines.back(), c.lastLine);
        // The extra line is the one for the loss; the last attempt's line is the closing one, so
        // nine attempts give ten lines.
        EXPECT_EQ(log.lines.size(), c.attemptsAt.size() + 1) << "a line for each attempt";
    }
}

TEST_F(BusReconnectTest, EachFailedAttemptSaysWhyAndWhenTheNextComes) {
    outcomes = {Outcome::later, Outcome::later};
    reconnect.lost("closed");
    wait();
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "Bellwick: lost the session bus (closed); reconnecting",
                  "Bellwick: the session bus is not back yet (no bus); trying again in 0.5 s",
                  "Bellwick: the session bus is not back yet (no bus); trying again in 1 s",
                  "Bellwick: back on the session bus after 3 attempts"}));
}

TEST_F(BusReconnectTest, ALossWhileReconnectingChangesNothingAndALaterOneStartsAfresh) {
    outcomes = {Outcome::later};
    reconnect.lost("closed");
    // At 0.5 s the attempt at 0.25 has failed and the one at 0.75 is pending, so the second loss
    // lands in the middle of a sequence.
    queue.advanceSeconds(0.5);
    reconnect.lost("the agents' connection was closed");  // the same loss, seen again
    wait();
    EXPECT_EQ(attemptsAt, (std::vector<double>{0.25, 0.75}));

    attemptsAt.clear();
    const double start = toSeconds(queue.elapsed());
    reconnect.lost("closed");
    queue.advanceSeconds(0.25);
    ASSERT_EQ(attemptsAt.size(), 1u);
    EXPECT_EQ(attemptsAt[0] - start, 0.25) << "the first wait again, not the last one";
    EXPECT_TRUE(gaveUpAt.empty());
}

TEST(BusReconnectAloneTest, WhatAnAttemptClosesOnItsWayIsNoNewLoss) {
    VirtualQueue queue;
    CapturingLog log;
    int attempts = 0;
    // The callback needs the object it is passed to, so it goes through a pointer that is set
    // after construction and before the first lost().
    BusReconnect* self = nullptr;
    BusReconnect reconnect(
        queue, log,
        [&] {
            ++attempts;
            self->lost("the old connection said it closed");
            return BusReconnect::Attempt{};
        },
        [] {});
    self = &reconnect;
    reconnect.lost("closed");
    // Had the loss reported inside the attempt started a new sequence, a second attempt would have
    // come within these 100 s.
    for (int i = 0; i < 100; ++i) queue.advanceSeconds(1);
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(reconnect.reconnecting());
}

}  // namespace
}  // namespace bellwick::test
