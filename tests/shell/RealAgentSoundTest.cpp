// The whole way, for real: each coding agent, offline, runs the hooks Bellwick's installer
// wrote; the running bellwick hears them and plays the agent's "needs you" sound (where it has
// that event), then its "done" sound, at a null sink. A tone of its own for each event tells
// the two apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AppSession.h"
#include "agents/AgentTable.h"
#include "agents/AgentTestHome.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/RealAgents.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kNeedsYouHz = 500;
constexpr double kDoneHz = 1200;

// The events whose tones were heard, in order, each once however long it sounded. Windows of
// 40 ms hold whole periods of both tones; one that holds both (a sound replacing another)
// counts for neither.
std::vector<std::string> eventsHeard(const std::vector<std::int16_t>& stereo) {
    const auto left = leftChannel(stereo);
    const std::size_t window = MonitorRecorder::rate / 25;
    std::vector<std::string> heard;
    for (std::size_t from = 0; from + window <= left.size(); from += window) {
        if (rms(left, from, window) < 1000) continue;
        const double low = tonePower(left, from, window, kNeedsYouHz);
        const double high = tonePower(left, from, window, kDoneHz);
        const std::string event = low > 20 * high ? "needs you" : high > 20 * low ? "done" : "";
        if (!event.empty() && (heard.empty() || heard.back() != event)) heard.push_back(event);
    }
    return heard;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class RealAgentSoundTest : public ::testing::TestWithParam<RealAgent> {};

TEST_P(RealAgentSoundTest, AsksAndFinishesAloudThroughARunningBellwick) {
    ensureWidgetApplication();
    const auto& agent = GetParam();
    if (!std::getenv("PULSE_SERVER")) BELLWICK_REAL_AGENT_CANNOT_RUN("needs PULSE_SERVER");
    if (!haveFfmpeg()) BELLWICK_REAL_AGENT_CANNOT_RUN("needs ffmpeg for the tones");
    AppSession session;
    if (auto p = session.problem(); !p.empty()) BELLWICK_REAL_AGENT_CANNOT_RUN(p);
    FakeFileLocations locations;
    locations.homePath = session.home();
    locations.helper = fs::path(BELLWICK_HOOK_PATH);
    PosixFiles files;
    RealAgentRun run(agent, locations, files, session.desktop.busAddress());
    if (auto why = run.unavailable(); !why.empty()) BELLWICK_REAL_AGENT_CANNOT_RUN(why);
    ASSERT_EQ(run.install(), "");

    const auto needsYouTone = session.home() / "tones/needs-you.wav";
    const auto doneTone = session.home() / "tones/done.wav";
    ASSERT_TRUE(makeTone(needsYouTone, kNeedsYouHz, 0.6) && makeTone(doneTone, kDoneHz, 0.6));
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    MonitorRecorder recorder{sink.monitor()};
    ASSERT_TRUE(recorder.start());

    // Each event the agent has, in order, with its tone: needs you (where it has it), done.
    std::vector<std::string> expected;
    std::vector<fs::path> tones;
    auto defaults = agentsOnlyDefaults();
    defaults[agent.name + "AgentEnabled"] = true;
    for (const auto& event : bellwick::agent(agent.name).events) {
        const bool needsYou = event.member == "needs_you";
        const std::string stem = agent.name + (needsYou ? "NeedsYou" : "Done");
        expected.push_back(needsYou ? "needs you" : "done");
        tones.push_back(needsYou ? needsYouTone : doneTone);
        defaults[stem + "SoundMode"] = "single";
        defaults[stem + "SoundPaths"] = {tones.back().string()};
    }
    session.writeDefaults(defaults);
    session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                {"PULSE_SINK", sink.name()}};
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();

    const auto mark = recorder.mark();
    run.start();
    EXPECT_TRUE(run.waitForTurnEnd()) << run.output() << run.ownLog();
    std::vector<std::string> heard;
    for (int wait = 0; wait < 20 && heard.size() < expected.size(); ++wait) {
        recorder.waitForSeconds(recorder.seconds() + 0.5, 2s);
        heard = eventsHeard(recorder.since(mark));
    }
    EXPECT_EQ(run.finish(), 0) << run.output();
    EXPECT_EQ(heard, expected) << run.output() << session.output();
    EXPECT_EQ(run.missingFromLog(), std::vector<std::string>{}) << run.ownLog();
    if (!agent.hookExit.empty()) {
        EXPECT_EQ(run.hookExitStatuses(), std::vector<std::string>(expected.size(), "0"))
            << run.ownLog();
    }
    EXPECT_EQ(session.terminate(), 0);
    // Once each: an event that an agent raised twice would play twice.
    const auto output = session.output();
    for (const auto& tone : tones) EXPECT_EQ(occurrences(output, tone.string()), 1u) << output;
}

INSTANTIATE_TEST_SUITE_P(Agents, RealAgentSoundTest, ::testing::ValuesIn(realAgents()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bellwick::test
