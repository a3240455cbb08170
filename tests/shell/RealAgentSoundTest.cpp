// The whole way, for real: each coding agent, offline, runs the hooks Bellwick's installer
// wrote; the running bellwick hears them and plays the agent's "needs you" sound (where it has
// that event), then its "done" sound, at a null sink. A tone of its own for each event tells
// the two apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AppSession.h"
#include "agents/AgentTable.h"
#include "agents/AgentTestHome.h"
#include "agents/SpokenName.h"
#include "platform/linux/audio/DecoderProcess.h"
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

// The events whose tones were heard, in order.
std::vector<std::string> eventsHeard(const std::vector<std::int16_t>& stereo) {
    return tonesHeard(stereo, kNeedsYouHz, "needs you", kDoneHz, "done");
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

// With "Say the project's name after the sound" on, Claude Code finishing in its project folder
// is heard as its done sound and, right after the sound's end, the folder's name as Bellwick's
// own helper says it.
TEST(RealAgentSpokenNameTest, ClaudeCodeFinishingIsFollowedByItsProjectsName) {
    ensureWidgetApplication();
    const RealAgent* claude = nullptr;
    for (const auto& agent : realAgents())
        if (agent.name == "claude") claude = &agent;
    ASSERT_TRUE(claude);
    if (!std::getenv("PULSE_SERVER")) BELLWICK_REAL_AGENT_CANNOT_RUN("needs PULSE_SERVER");
    if (!haveFfmpeg()) BELLWICK_REAL_AGENT_CANNOT_RUN("needs ffmpeg for the tones");
    AppSession session;
    if (auto p = session.problem(); !p.empty()) BELLWICK_REAL_AGENT_CANNOT_RUN(p);
    FakeFileLocations locations;
    locations.homePath = session.home();
    locations.helper = fs::path(BELLWICK_HOOK_PATH);
    PosixFiles files;
    RealAgentRun run(*claude, locations, files, session.desktop.busAddress());
    if (auto why = run.unavailable(); !why.empty()) BELLWICK_REAL_AGENT_CANNOT_RUN(why);
    ASSERT_EQ(run.install(), "");

    // The agent works in HOME/project: its name is what is said.
    DecoderProcess helper(fs::path(BELLWICK_BUILD_DIR) / "libexec/bellwick/bellwick-decode");
    const auto said = helper.speak(spokenName("project"));
    ASSERT_TRUE(said);
    const auto words = leftChannel(said->samples);
    constexpr double toneSeconds = 0.6;
    const auto needsYouTone = session.home() / "tones/needs-you.wav";
    const auto doneTone = session.home() / "tones/done.wav";
    ASSERT_TRUE(makeTone(needsYouTone, kNeedsYouHz, toneSeconds) &&
                makeTone(doneTone, kDoneHz, toneSeconds));
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    MonitorRecorder recorder{sink.monitor()};
    ASSERT_TRUE(recorder.start());
    auto defaults = agentsOnlyDefaults();
    defaults["claudeAgentEnabled"] = true;
    defaults["sayProjectName"] = true;
    for (const char* stem : {"claudeNeedsYou", "claudeDone"}) {
        defaults[std::string(stem) + "SoundMode"] = "single";
        defaults[std::string(stem) + "SoundPaths"] = {
            (std::string(stem) == "claudeDone" ? doneTone : needsYouTone).string()};
    }
    session.writeDefaults(defaults);
    // The hook tells the folder through the agent socket, the app's in a runtime folder of the
    // test's own.
    const auto runtime = session.home() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    run.extraEnvironment["BELLWICK_AGENT_SOCKET"] = (runtime / "bellwick/agent.sock").string();
    session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                {"PULSE_SINK", sink.name()},
                                {"XDG_RUNTIME_DIR", runtime.string()}};
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();

    const auto mark = recorder.mark();
    run.start();
    EXPECT_TRUE(run.waitForTurnEnd()) << run.output() << run.ownLog();
    const std::size_t window = MonitorRecorder::rate / 25;
    std::optional<std::size_t> doneStart;
    std::vector<double> left;
    for (int wait = 0; wait < 20; ++wait) {
        recorder.waitForSeconds(recorder.seconds() + 0.5, 2s);
        left = leftChannel(recorder.since(mark));
        for (std::size_t from = 0; !doneStart && from + window <= left.size(); from += window)
            if (rms(left, from, window) > 1000 &&
                tonePower(left, from, window, kDoneHz) >
                    20 * tonePower(left, from, window, kNeedsYouHz))
                doneStart = from;
        // The words, too, have had the time to be heard.
        if (doneStart && left.size() > *doneStart + window + std::size_t{3} * MonitorRecorder::rate)
            break;
    }
    EXPECT_EQ(run.finish(), 0) << run.output();
    ASSERT_TRUE(doneStart) << "no done sound heard\n" << session.output();
    // Where the tone stops being heard, to 5 ms: its first short window, past its middle, with
    // less than a tenth of its power. Counting from its first sample instead would be thrown off
    // by the monitor, which may miss or repeat the first fragments of a new stream.
    const std::size_t shortWindow = MonitorRecorder::rate / 200;
    const std::size_t middle = *doneStart + std::size_t(toneSeconds / 2 * MonitorRecorder::rate);
    const double steady = tonePower(left, middle, shortWindow, kDoneHz);
    std::size_t toneEnd = middle;
    while (toneEnd + shortWindow < left.size() &&
           tonePower(left, toneEnd, shortWindow, kDoneHz) > steady / 10)
        toneEnd += shortWindow;
    const auto [at, match] = soundNear(left, words, toneEnd, MonitorRecorder::rate / 5);
    const double gapMs = (double(at) - double(toneEnd)) * 1000.0 / MonitorRecorder::rate;
    std::printf("the name follows the done sound's end after %.1f ms (match %.2f)\n", gapMs, match);
    EXPECT_GT(match, 0.8) << "the project's name is what follows the sound";
    EXPECT_GT(gapMs, -10.0);
    EXPECT_LT(gapMs, 50.0);
    EXPECT_EQ(session.terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Agents, RealAgentSoundTest, ::testing::ValuesIn(realAgents()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bellwick::test
