#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "FakeDecoders.h"
#include "PlayRequests.h"
#include "platform/linux/audio/AudioEngine.h"
#include "platform/linux/audio/DecoderProcess.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/VirtualQueue.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;

// Decides what an unusable environment means in SetUp: a failure when this variable is set, a skip
// otherwise. A broken audio setup can thus not pass for a skip where audio is expected to work.
bool underTestScript() { return std::getenv("BELLWICK_TEST_PULSE_SERVER") != nullptr; }

using test::Ending;
using test::request;

class AudioEngineTest : public ::testing::Test {
  protected:
    // An early return leaves ready_ false and the pointers null, so SetUp has to look at ready_
    // before anything uses them.
    static void SetUpTestSuite() {
        if (!std::getenv("PULSE_SERVER") || !test::haveFfmpeg()) return;
        dir_ = new test::TempDir;
        // The chain stops at the first tone that cannot be made, and `made` then keeps ready_
        // false.
        bool made = test::makeTone(*dir_ / "chirp.mp3", 300, 0.6, true) &&
                    test::makeTone(*dir_ / "chirp.m4a", 500, 0.6, true) &&
                    test::makeTone(*dir_ / "chirp.wav", 400, 0.6, true) &&
                    test::makeTone(*dir_ / "long440.wav", 440, 2.0) &&
                    test::makeTone(*dir_ / "short1000.wav", 1000, 0.4);
        sink_ = new test::PrivateSink;
        // Fragments of 40 ms: on PipeWire smaller ones set the graph's quantum and the monitor
        // then loses some of them on a loaded machine.
        recorder_ = new test::MonitorRecorder(sink_->monitor(), 0.04);
        // The recorder is started only when the tones exist and the sink is usable, so ready_
        // stands for all three.
        ready_ = made && sink_->ok() && recorder_->start();
    }
    // The recorder listens to the sink's monitor, so it goes before the sink. After an early
    // return from the setup the pointers are null and deleting them does nothing.
    static void TearDownTestSuite() {
        delete recorder_;
        delete sink_;
        delete dir_;
        recorder_ = nullptr;
        sink_ = nullptr;
        dir_ = nullptr;
    }
    // FAIL and GTEST_SKIP both return from here, and GoogleTest then leaves out the test body, so
    // no test runs without the shared objects.
    void SetUp() override {
        if (!ready_) {
            if (underTestScript()) FAIL() << "PulseAudio null sink or ffmpeg not usable";
            GTEST_SKIP() << "needs PULSE_SERVER with the bellwick_null sink, and ffmpeg";
        }
        engine_ = std::make_unique<AudioEngine>(queue_, options());
        ASSERT_TRUE(queue_.runUntil([&] { return engine_->connected(); }));
        // The sink settles on its low latency with the first stream; let that pass unheard.
        playAndRecord(*dir_ / "short1000.wav", 0.0f);
    }

    // Plays a file to its end, or for `seconds` once heard, and returns what the monitor heard
    // from the request on.
    std::vector<double> playAndRecord(const std::filesystem::path& file, float volume,
                                      double seconds = 0) {
        // Taken before the request, so that the very start of the sound is in the returned
        // samples.
        auto mark = recorder_->mark();
        auto ending = std::make_shared<Ending>();
        auto playback = engine_->play(request(file, volume, ending));
        EXPECT_TRUE(playback);
        // With `seconds` given, the first wait ends at the first sound or at the natural end, and
        // the play is then cut short. With `seconds` at 0, or when that wait times out, the
        // natural end is required instead.
        if (seconds > 0 && queue_.runUntil([&] {
                return ending->finished || recorder_->firstSoundAfter(mark, 1).has_value();
            })) {
            // The target is a length of recorded audio, not of wall time, so a slow machine still
            // yields the full stretch; 3000 ms only bounds the wait.
            recorder_->waitForSeconds(recorder_->seconds() + seconds, 3000ms);
            playback->stop();
        } else {
            EXPECT_TRUE(queue_.runUntil([&] { return ending->finished; }));
        }
        // 50 ms is more than one 40 ms recorder fragment, which gives the end of the sound time to
        // arrive.
        recorder_->waitForSeconds(recorder_->seconds() + 0.05, 1000ms);
        return test::leftChannel(recorder_->since(mark));
    }

    static AudioEngine::Options options(std::size_t cacheBytes = std::size_t{16} * 1024 * 1024) {
        return {
            .server = std::nullopt, .sink = sink_->name(), .cacheBytes = cacheBytes, .decoder = {}};
    }

    // Shared by all tests of the suite: a file that one test writes here is still there for the
    // next.
    static test::TempDir* dir_;
    static test::PrivateSink* sink_;
    static test::MonitorRecorder* recorder_;
    static bool ready_;
    // Declared before engine_, so the engine is destroyed first, while the queue it was given
    // still exists.
    test::VirtualQueue queue_;
    std::unique_ptr<AudioEngine> engine_;
};

test::TempDir* AudioEngineTest::dir_ = nullptr;
test::PrivateSink* AudioEngineTest::sink_ = nullptr;
test::MonitorRecorder* AudioEngineTest::recorder_ = nullptr;
bool AudioEngineTest::ready_ = false;

// What one play of a clip sounded like at the monitor.
struct Heard {
    // Below any threshold, so a play that was never heard counts as a failed attempt.
    double correlation = -1;  // with the decoded clip
    double level = 0;         // RMS
};

TEST_F(AudioEngineTest, WhatArrivesIsTheDecodedClipAtTheAskedLevel) {
    const std::size_t window = 12000;  // 250 ms
    std::vector<std::filesystem::path> files = {*dir_ / "chirp.mp3", *dir_ / "chirp.m4a",
                                                *dir_ / "chirp.wav"};
    // The shipped sounds too, when this build generated them.
    for (auto* builtIn : {"Valley Girl", "Meme"}) {
        // With an error code, a folder that does not exist ends the loop at once instead of
        // throwing, and that sound is left out.
        std::error_code ec;
        auto folder = std::filesystem::path(BELLWICK_SHARE_DIR) / "Sounds" / builtIn;
        std::vector<std::filesystem::path> found;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec))
            found.push_back(it->path());
        // Directory order is unspecified; sorting makes the file picked below the same on each
        // run.
        std::sort(found.begin(), found.end());
        auto ext = std::string(builtIn) == "Meme" ? ".m4a" : ".mp3";
        for (auto& f : found)
            if (f.extension() == ext) {
                files.push_back(f);
                break;
            }
    }
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        auto clip = decodeAudioFile(file);
        ASSERT_TRUE(clip);
        auto reference = test::leftChannel(clip->samples);
        auto refStart = test::firstAbove(reference, 300);
        ASSERT_TRUE(refStart);
        auto listen = [&](float volume) {
            Heard heard;
            auto recorded = playAndRecord(file, volume, 0.45);
            // The threshold scales with the volume, 300 at full and 150 at half, so both
            // recordings are lined up at the same point of the waveform as the reference.
            if (auto start = test::firstAbove(recorded, 300 * volume)) {
                // Compare past the first fragments, which the monitor may have seen twice.
                const std::size_t skip = 4800;
                // Skip and window make 4800 + 12000 = 16800 frames, or 350 ms, which fits in the
                // 450 ms that were asked for.
                heard.correlation = test::alignedCorrelation(reference, *refStart + skip, recorded,
                                                             *start + skip, window, 1200);
                heard.level = test::rms(recorded, *start + skip, window);
            }
            return heard;
        };
        // A machine under heavy load may drop a fragment now and then (an underrun, heard
        // as a click); a clip counts as delivered when one of three plays arrives intact.
        Heard loud, quiet;
        // Both volumes are played again when either missed, so the two levels compared below come
        // from the same attempt.
        for (int attempt = 0; attempt < 3 && (loud.correlation < 0.95 || quiet.correlation < 0.95);
             ++attempt) {
            loud = listen(1.0f);
            quiet = listen(0.5f);
        }
        EXPECT_GT(loud.correlation, 0.95);
        EXPECT_GT(quiet.correlation, 0.95);
        // Volume is a linear factor on the amplitude: 0.5 gives 20 * log10(0.5) = -6.02 dB. The
        // tolerance of 1 dB admits ratios from about 0.45 to 0.56.
        EXPECT_NEAR(20 * std::log10(quiet.level / loud.level), -6.02, 1.0);
    }
}

// A clip with words after it is one sound: the words start where the clip ends, with nothing
// between, the end is told once, after the words; the second time both come from the cache.
// Words that cannot be said leave the clip to play alone.
TEST_F(AudioEngineTest, SpokenWordsFollowTheClipAsOneSound) {
    DecoderProcess helper(test::realDecoder);
    const auto said = helper.speak("web app");
    ASSERT_TRUE(said);
    const auto words = test::leftChannel(said->samples);
    const auto tone = *dir_ / "short1000.wav";
    const auto decoded = test::leftChannel(decodeAudioFile(tone)->samples);
    // The clip's end, counted from its first loud sample as the monitor finds it.
    const std::size_t toneFrames = decoded.size() - test::firstAbove(decoded, 300).value_or(0);
    auto play = [&](const std::string& line) {
        auto mark = recorder_->mark();
        auto ending = std::make_shared<Ending>();
        auto r = request(tone, 1.0f, ending);
        r.spokenLine = line;
        auto playback = engine_->play(std::move(r));
        EXPECT_TRUE(playback);
        EXPECT_TRUE(queue_.runUntil([&] { return ending->finished; }));
        recorder_->waitForSeconds(recorder_->seconds() + 0.1, 1000ms);
        return test::leftChannel(recorder_->since(mark));
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "spoken by the helper" : "from the cache");
        const auto recorded = play("web app");
        const auto start = test::firstAbove(recorded, 300);
        ASSERT_TRUE(start);
        const std::size_t end = *start + toneFrames;
        const auto [at, match] = test::soundNear(recorded, words, end, 4800);
        EXPECT_GT(match, 0.9) << "the words follow the clip";
        const double gapMs = (double(at) - double(end)) / 48.0;
        // The clip's start as heard may move by part of a fragment: the sink rewinds to mix a new
        // stream in at once, and its monitor may miss or repeat what it had.
        EXPECT_NEAR(gapMs, 0.0, 15.0);
        EXPECT_GE(recorded.size(), at + words.size() - 4800) << "its end came after the words";
    }
    const auto alone = play(std::string(600, 'a'));
    const auto start = test::firstAbove(alone, 300);
    ASSERT_TRUE(start);
    EXPECT_LT(test::rms(alone, *start + toneFrames + 480, 9600), 50.0) << "nothing after the clip";
}

TEST_F(AudioEngineTest, ASoundThatReplacesAnotherCutsItOff) {
    auto mark = recorder_->mark();
    auto first = std::make_shared<Ending>();
    auto second = std::make_shared<Ending>();
    auto a = engine_->play(request(*dir_ / "long440.wav", 1.0f, first));
    ASSERT_TRUE(a);
    // The first sound must really be audible before it is replaced, or the test would not show
    // that a playing sound is cut.
    ASSERT_TRUE(queue_.runUntil([&] { return recorder_->firstSoundAfter(mark).has_value(); }));
    auto b = engine_->play(request(*dir_ / "short1000.wav", 1.0f, second, a));
    ASSERT_TRUE(b);
    ASSERT_TRUE(queue_.runUntil([&] { return second->finished; }));
    auto afterEnd = recorder_->mark();
    // The first tone lasts 2 s and the second 0.4 s, so without the cut the first would normally
    // still sound during these 0.3 s.
    recorder_->waitForSeconds(recorder_->seconds() + 0.3, 2000ms);
    auto tail = test::leftChannel(recorder_->since(afterEnd));
    // Leaves out the first 2400 frames, 50 ms, where the last of the second sound may still
    // arrive.
    EXPECT_LT(test::rms(tail, 2400, tail.size()), 5.0) << "the first sound went on";
    EXPECT_FALSE(first->finished) << "a cut-off sound reports no natural end";
}

// Requests that replace each other faster than the server makes streams, as a flood of
// triggers with no cooldown sends them: a sink takes only so many streams, and with one per
// request the last, the one that counts, would find no room.
TEST_F(AudioEngineTest, TheLastOfABurstOfReplacingSoundsIsHeard) {
    // With both clips in the cache beforehand, decoding does not space out the burst.
    engine_->prepare({*dir_ / "long440.wav", *dir_ / "short1000.wav"});
    ASSERT_TRUE(queue_.runUntil([&] { return engine_->cachedClips() == 2; }));
    auto mark = recorder_->mark();
    std::shared_ptr<AudioPlayback> current;
    // The queue is not run inside the loop, so the requests pile up. They are silent, which leaves
    // the last sound as the only one that can cross the threshold below.
    for (int i = 0; i < 1000; ++i) {
        current = engine_->play(
            request(*dir_ / "long440.wav", 0.0f, std::make_shared<Ending>(), current));
        ASSERT_TRUE(current);
    }
    auto last = std::make_shared<Ending>();
    current = engine_->play(request(*dir_ / "short1000.wav", 1.0f, last, current));
    ASSERT_TRUE(current);
    ASSERT_TRUE(queue_.runUntil([&] { return last->finished; }));
    recorder_->waitForSeconds(recorder_->seconds() + 0.05, 1000ms);
    auto heard = test::leftChannel(recorder_->since(mark));
    auto start = test::firstAbove(heard, 300);
    ASSERT_TRUE(start) << "the last sound was not heard";
    // Looks for 1000 Hz from 50 ms after the onset, so that a click or the 440 Hz tone is not
    // taken for the last sound.
    EXPECT_GT(test::tonePower(heard, *start + 2400, 4800, 1000), 1e5);
}

TEST_F(AudioEngineTest, APreviewOverlapsATriggerSoundAndReportsItsEnd) {
    auto mark = recorder_->mark();
    auto trigger = std::make_shared<Ending>();
    auto preview = std::make_shared<Ending>();
    auto a = engine_->play(request(*dir_ / "long440.wav", 1.0f, trigger));
    // Names no playback to replace, unlike a request that passes one as its last argument, so both
    // sounds go on side by side.
    auto p = engine_->play(request(*dir_ / "short1000.wav", 1.0f, preview));
    ASSERT_TRUE(a && p);
    ASSERT_TRUE(queue_.runUntil([&] { return preview->finished && trigger->finished; }));
    auto heard = test::leftChannel(recorder_->since(mark));
    auto start = test::firstAbove(heard, 300);
    ASSERT_TRUE(start);
    auto at = *start + 4800;  // 100 ms in: both are playing
    // The window runs from 100 to 200 ms after the onset, well within the 0.4 s of the shorter
    // tone, and must hold both frequencies.
    EXPECT_GT(test::tonePower(heard, at, 4800, 440), 1e5);
    EXPECT_GT(test::tonePower(heard, at, 4800, 1000), 1e5);
}

TEST_F(AudioEngineTest, FilesThatAreNoAudioFailAndTheCurrentSoundGoesOn) {
    dir_->write("empty.mp3", "");
    dir_->write("text.mp3", "these are words, not sound\n");
    std::filesystem::create_directories(*dir_ / "x.m4a");
    {
        std::ofstream huge(*dir_ / "huge.wav");
        huge << "RIFF....WAVE";
    }
    std::filesystem::resize_file(*dir_ / "huge.wav", std::uintmax_t{60} * 1024 * 1024);  // sparse
    // Looks like mp3 in its first bytes, then nothing decodable.
    dir_->write("fake.mp3",
                std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + std::string(4000, 'z'));
    auto clip = *dir_ / "chirp.mp3";
    std::string bytes;
    {
        std::ifstream in(clip, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    dir_->write("truncated.mp3", bytes.substr(0, bytes.size() / 3));

    auto mark = recorder_->mark();
    auto current = std::make_shared<Ending>();
    auto playing = engine_->play(request(*dir_ / "long440.wav", 1.0f, current));
    ASSERT_TRUE(queue_.runUntil([&] { return recorder_->firstSoundAfter(mark).has_value(); }));

    for (auto name : {"empty.mp3", "text.mp3", "x.m4a", "huge.wav", "missing.wav"}) {
        auto ending = std::make_shared<Ending>();
        EXPECT_FALSE(engine_->play(request(*dir_ / name, 1.0f, ending, playing))) << name;
    }
    auto late = std::make_shared<Ending>();
    auto fake = engine_->play(request(*dir_ / "fake.mp3", 1.0f, late, playing));
    ASSERT_TRUE(fake);
    ASSERT_TRUE(queue_.runUntil([&] { return late->failed; }));

    auto cut = std::make_shared<Ending>();
    auto truncated = engine_->play(request(*dir_ / "truncated.mp3", 1.0f, cut));
    ASSERT_TRUE(truncated) << "what can be decoded of a cut file still plays";
    ASSERT_TRUE(queue_.runUntil([&] { return cut->finished || cut->failed; }));
    EXPECT_TRUE(cut->finished);

    auto before = recorder_->mark();
    recorder_->waitForSeconds(recorder_->seconds() + 0.1, 1000ms);
    EXPECT_GT(test::rms(test::leftChannel(recorder_->since(before)), 0, 4800), 1000)
        << "the sound that was playing stopped";
    EXPECT_TRUE(queue_.runUntil([&] { return current->finished; }));
}

TEST_F(AudioEngineTest, DecodedClipsStayWithinTheCacheBound) {
    AudioEngine small(queue_, options(std::size_t{200} * 1024));
    ASSERT_TRUE(queue_.runUntil([&] { return small.connected(); }));
    // Plays until heard (so decoded), then stops.
    auto hear = [&](const char* name) {
        recorder_->waitForSeconds(recorder_->seconds() + 0.05, 1000ms);
        auto mark = recorder_->mark();
        auto ending = std::make_shared<Ending>();
        auto p = small.play(request(*dir_ / name, 1.0f, ending));
        bool heard =
            p && queue_.runUntil([&] { return recorder_->firstSoundAfter(mark).has_value(); });
        if (p) p->stop();
        return heard;
    };
    for (auto name : {"chirp.mp3", "chirp.m4a", "chirp.wav", "short1000.wav"}) {
        EXPECT_TRUE(hear(name)) << name;
        EXPECT_LE(small.cachedBytes(), 200u * 1024);
    }
    EXPECT_GE(small.cachedClips(), 1u);
    // 2 s of 48 kHz stereo (384 kB) is over the bound: played each time, never kept.
    auto before = small.cachedBytes();
    EXPECT_TRUE(hear("long440.wav"));
    EXPECT_TRUE(hear("long440.wav"));
    EXPECT_EQ(small.cachedBytes(), before);
}

TEST_F(AudioEngineTest, PreparedClipsAreDecodedAheadAndOutstayOthersInTheCache) {
    AudioEngine small(queue_, options(std::size_t{200} * 1024));
    ASSERT_TRUE(queue_.runUntil([&] { return small.connected(); }));
    auto bytesOf = [&](const char* name) { return decodeAudioFile(*dir_ / name)->bytes(); };
    const auto prepared = bytesOf("chirp.mp3");  // 0.6 s: 115 kB, so nothing else fits beside
    dir_->write("noise.mp3",
                std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + std::string(4000, 'z'));
    // An undecodable file among them holds nothing up.
    small.prepare({*dir_ / "noise.mp3", *dir_ / "chirp.mp3", *dir_ / "missing.mp3"});
    ASSERT_TRUE(queue_.runUntil([&] { return small.cachedClips() == 1; }));
    EXPECT_EQ(small.cachedBytes(), prepared);

    auto play = [&](const char* name) {
        auto ending = std::make_shared<Ending>();
        auto p = small.play(request(*dir_ / name, 0.0f, ending));
        EXPECT_TRUE(p && queue_.runUntil([&] { return ending->finished; })) << name;
    };
    for (auto name : {"chirp.wav", "short1000.wav", "chirp.m4a", "chirp.mp3"}) {
        play(name);
        EXPECT_LE(small.cachedBytes(), 200u * 1024) << name;
    }
    // Only the 77 kB clip ever fitted beside it, and went for the next.
    EXPECT_EQ(small.cachedBytes(), prepared);

    // A new list lets go of the old one.
    small.prepare({*dir_ / "short1000.wav"});
    ASSERT_TRUE(queue_.runUntil([&] { return small.cachedClips() == 2; }));
    play("chirp.wav");
    EXPECT_EQ(small.cachedBytes(), bytesOf("short1000.wav") + bytesOf("chirp.wav"));
}

TEST_F(AudioEngineTest, RapidRequestsStopsAndTeardownStaySound) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 6; ++i) {
        auto copy = *dir_ / ("rapid" + std::to_string(i) + ".mp3");
        std::filesystem::copy_file(*dir_ / "chirp.mp3", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        files.push_back(copy);
    }
    for (int round = 0; round < 3; ++round) {
        auto engine = std::make_unique<AudioEngine>(queue_, options(std::size_t{256} * 1024));
        ASSERT_TRUE(queue_.runUntil([&] { return engine->connected(); }));
        std::shared_ptr<AudioPlayback> current;
        std::vector<std::shared_ptr<AudioPlayback>> previews;
        for (int i = 0; i < 120; ++i) {
            auto ending = std::make_shared<Ending>();
            auto& file = files[static_cast<std::size_t>(i * 7 % 6)];
            if (i % 5 == 0) {
                previews.push_back(engine->play(request(file, 0.0f, ending)));
                if (i % 3 == 0 && previews.back()) previews.back()->stop();
                if (previews.size() > 3) previews.erase(previews.begin());
            } else {
                auto next = engine->play(request(file, 0.0f, ending, current));
                if (next) current = std::move(next);
                if (i % 11 == 0) current.reset();  // let go without stopping
            }
            if (i % 4 == 0) queue_.runPending();
        }
        if (round == 1) queue_.runUntil([] { return false; }, 50ms);
        // The engine goes away with sounds decoding and playing; the handles outlive it.
        engine.reset();
        if (current) current->stop();
        for (auto& p : previews)
            if (p) p->stop();
        queue_.runPending();
    }
    SUCCEED();
}

}  // namespace
}  // namespace bellwick
