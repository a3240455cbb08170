#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "FakeDecoders.h"
#include "PlayRequests.h"
#include "platform/linux/audio/AudioEngine.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/VirtualQueue.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;

// Nothing listens there: every sound is let go at once, as without a sound server.
constexpr const char* noServer = "unix:/nonexistent/bellwick-test/native";

using test::Ending;
using test::request;

class AudioEngineHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg to make a test file";
        ASSERT_TRUE(test::makeTone(tone, 440, 0.2));
    }
    AudioEngine::Options options(std::filesystem::path decoder, DecoderProcess::Deadline deadline) {
        return {.server = std::string(noServer),
                .sink = std::nullopt,
                .cacheBytes = 1u << 20,
                .decoder = std::move(decoder),
                .decodeDeadline = deadline};
    }
    test::TempDir dir;
    std::filesystem::path tone = dir / "tone.wav";
    test::VirtualQueue queue;
};

TEST_F(AudioEngineHelperTest, AHungHelperCostsOneSoundAndTheNextPlays) {
    const auto fake = test::writeFakeDecoder(dir.path(), test::stopsAnswering);
    AudioEngine engine(queue, options(fake, 2s));
    auto first = std::make_shared<Ending>();
    auto second = std::make_shared<Ending>();
    auto a = engine.play(request(tone, 0.0f, first));
    auto b = engine.play(request(tone, 0.0f, second, a));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(queue.runUntil([&] { return first->failed && second->finished; }));
    EXPECT_FALSE(first->finished);
    EXPECT_FALSE(second->failed);
}

TEST_F(AudioEngineHelperTest, TheEngineGoesAtOnceWhileItsHelperHangs) {
    const auto fake = test::writeFakeDecoder(dir.path(), test::stopsAnswering);
    auto engine = std::make_unique<AudioEngine>(queue, options(fake, std::chrono::hours(1)));
    auto outcome = std::make_shared<Ending>();
    auto playback = engine->play(request(tone, 0.0f, outcome));
    ASSERT_TRUE(playback);
    const auto helper = test::firstRun(fake);
    ASSERT_TRUE(helper);
    auto gone = std::async(std::launch::async, [&] { engine.reset(); });
    ASSERT_EQ(gone.wait_for(10s), std::future_status::ready) << "the engine waits for its helper";
    EXPECT_TRUE(test::processGone(*helper));
    playback->stop();  // a handle outliving the engine stays harmless
    queue.runPending();
    EXPECT_FALSE(outcome->finished);
}

// With no cooldown and no server, a flood of requests each replaces the one before: each
// sound lets go of the one it replaced at once, and none of them nests in another's end.
TEST_F(AudioEngineHelperTest, AFloodOfReplacingSoundsWithoutAServerStaysFlat) {
    AudioEngine engine(queue, options(test::realDecoder, DecoderProcess::defaultDeadline));
    auto outcome = std::make_shared<Ending>();
    std::shared_ptr<AudioPlayback> current = engine.play(request(tone, 0.0f, outcome));
    ASSERT_TRUE(queue.runUntil([&] { return outcome->finished; })) << "decoded and cached";

    std::weak_ptr<AudioPlayback> replaced = current;
    current = engine.play(request(tone, 0.0f, std::make_shared<Ending>(), current));
    ASSERT_TRUE(current);
    // The engine's thread may still be finishing with it for a moment; the successor must not
    // keep it.
    EXPECT_TRUE(queue.runUntil([&] { return replaced.expired(); }, 2s))
        << "a replaced sound is kept alive by its successor";

    for (int i = 0; i < 200000; ++i) {
        auto next = engine.play(request(tone, 0.0f, outcome, current));
        ASSERT_TRUE(next);
        current = std::move(next);
        if (i % 1000 == 0) queue.runPending();
    }
    current.reset();
    queue.runPending();
}

}  // namespace
}  // namespace bellwick
