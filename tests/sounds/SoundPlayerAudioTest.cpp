/*
 * Plays files through a SoundPlayer on a real AudioEngine into a private PulseAudio sink, and
 * judges the result by what a recorder hears on that sink's monitor. SetUp first makes sure of the
 * sink and the recorder, then builds the engine and the player and waits for the connection.
 * Results come back through two channels: the log tells which files failed, and the recorded level
 * tells whether the earlier tone still sounds. Parts of the work are finished on the queue, so the
 * tests run it until the state they wait for is there.
 */
#include <fstream>

#include "platform/linux/audio/AudioEngine.h"
#include "sounds/SoundPlayer.h"
#include "sounds/SoundsFixture.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/ToneFiles.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The player on the real adapter and the null sink: bad files never crash it, each is logged,
// and the sound that was playing goes on.
class SoundPlayerAudioTest : public SoundsFixture {
  protected:
    void SetUp() override {
        // Both macros return from SetUp, so nothing below runs without its tools. Where
        // BELLWICK_TEST_PULSE_SERVER is set, a missing server or ffmpeg is a failure; elsewhere it
        // only skips the test.
        if (!std::getenv("PULSE_SERVER") || !haveFfmpeg()) {
            if (std::getenv("BELLWICK_TEST_PULSE_SERVER")) FAIL() << "PulseAudio or ffmpeg missing";
            GTEST_SKIP() << "needs PULSE_SERVER with the bellwick_null sink, and ffmpeg";
        }
        ASSERT_TRUE(sink.ok());
        ASSERT_TRUE(recorder.start());
        build();
        // With a cooldown, the requests that follow each other at once would be held back and
        // would never reach the engine.
        store->cooldownSeconds = 0.0;
        store->globalVolume = 1.0;
        engine = std::make_unique<AudioEngine>(queue, AudioEngine::Options{.server = std::nullopt,
                                                                           .sink = sink.name(),
                                                                           .cacheBytes = 16u << 20,
                                                                           .decoder = {}});
        player = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{*store, *library, *engine, queue, log, {}});
        ASSERT_TRUE(queue.runUntil([&] { return engine->connected(); }));
    }

    // Counts only sound recorded after the call: it marks the recording, waits until it is longer
    // by the given time, and takes the RMS of the left channel. At 48000 samples a second, 0.2
    // covers 9600 samples.
    double levelOfNext(double seconds) {
        auto mark = recorder.mark();
        recorder.waitForSeconds(recorder.seconds() + seconds, 2000ms);
        return rms(leftChannel(recorder.since(mark)), 0, static_cast<std::size_t>(seconds * 48000));
    }

    // The order of these members matters: the recorder is initialised from the sink's monitor, and
    // the player, built on the engine, is destroyed before it.
    PrivateSink sink;
    MonitorRecorder recorder{sink.monitor()};
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<SoundPlayer> player;
};

TEST_F(SoundPlayerAudioTest, BadFilesAreLoggedAndTheCurrentSoundGoesOn) {
    auto dir = customDir();
    auto tone = dir / "tone.wav";
    // The tone has to outlast all the bad files, because its level is measured after the last of
    // them has been logged.
    ASSERT_TRUE(makeTone(tone, 440, 2.5));
    ASSERT_TRUE(makeTone(dir / "whole.mp3", 600, 1.0));
    std::string mp3;
    {
        std::ifstream in(dir / "whole.mp3", std::ios::binary);
        mp3.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto bad = [&](const std::string& name, const std::string& bytes) {
        return temp.write("home/.local/share/Bellwick/CustomSounds/" + name, bytes).string();
    };
    // An empty file, plain text, a tag header followed by filler, and the first 40 bytes of a real
    // MP3. The explicit length 10 keeps the NULs of the header, which would otherwise end the
    // string.
    std::vector<std::string> files = {
        bad("zero.mp3", ""),
        bad("text.mp3", "not a sound at all\n"),
        bad("tagged.mp3", std::string("ID3\3\0\0\0\0\0\0", 10) + std::string(3000, '\x55')),
        bad("header.mp3", mp3.substr(0, 40)),
    };
    // A directory with the name of a sound: the path exists, but there is no file to read.
    fs::create_directories(dir / "x.m4a");
    files.push_back((dir / "x.m4a").string());
    auto huge = bad("huge.wav", std::string("RIFF\0\0\0\0WAVE", 12));
    // Grows the 12-byte header to 51 MiB, filled with zeros, without building that content in
    // memory.
    fs::resize_file(huge, std::uintmax_t{51} * 1024 * 1024);
    files.push_back(huge);

    auto mark = recorder.mark();
    player->playSingle("USB", "usb_plug", tone.string());
    // The bad files must arrive while the tone is audible, or its going on would prove nothing.
    ASSERT_TRUE(queue.runUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }));
    for (auto& file : files) player->playSingle("USB", "usb_plug", file);
    ASSERT_TRUE(queue.runUntil([&] { return log.snapshot().size() >= files.size(); }));
    auto lines = log.snapshot();
    for (auto& file : files)
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), "Bellwick: Failed to create player for " + file),
            lines.end())
            << file;
    EXPECT_GT(levelOfNext(0.2), 1000.0) << "the sound that was playing stopped";
    EXPECT_TRUE(player->isPlaying());

    // What can be decoded of a cut file plays, and replaces the tone.
    auto cut = bad("cut.mp3", mp3.substr(0, mp3.size() / 2));
    // Once this shorter sound has ended the sink must be silent; a tone that had only been covered
    // would still be measured.
    player->playSingle("USB", "usb_plug", cut);
    ASSERT_TRUE(queue.runUntil([&] { return !player->isPlaying(); }));
    EXPECT_LT(levelOfNext(0.3), 5.0) << "the tone went on after it was replaced";
    // The cut file adds no line of its own to the log.
    EXPECT_EQ(log.snapshot().size(), files.size());
}

// Removes the file on its way from the player to the adapter.
class DeletingAudio final : public Audio {
  public:
    explicit DeletingAudio(Audio& inner) : inner_(inner) {}
    // The player has already chosen the file when this is called, so the removal falls between its
    // choice and the engine's opening of the file.
    std::shared_ptr<AudioPlayback> play(PlayRequest request) override {
        if (request.file.filename() == "doomed.wav") fs::remove(request.file);
        return inner_.play(std::move(request));
    }

  private:
    Audio& inner_;
};

TEST_F(SoundPlayerAudioTest, AFileDeletedBetweenChoosingAndPlayingIsLogged) {
    DeletingAudio deleting(*engine);
    player =
        std::make_unique<SoundPlayer>(SoundPlayerPorts{*store, *library, deleting, queue, log, {}});
    auto dir = customDir();
    ASSERT_TRUE(makeTone(dir / "tone.wav", 440, 2.0));
    ASSERT_TRUE(makeTone(dir / "doomed.wav", 660, 0.5));
    auto mark = recorder.mark();
    player->playShuffle("USB", "usb_plug", {(dir / "tone.wav").string()});
    ASSERT_TRUE(queue.runUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }));
    player->playShuffle("USB", "usb_plug", {(dir / "doomed.wav").string()});
    // The queue is not run between the request and this check, so the failure has to be logged
    // within the call. The exact comparison also shows that the tone logged nothing.
    EXPECT_EQ(log.snapshot(), std::vector<std::string>{"Bellwick: Failed to create player for " +
                                                       (dir / "doomed.wav").string()});
    EXPECT_GT(levelOfNext(0.2), 1000.0) << "the sound that was playing stopped";
}

}  // namespace
}  // namespace bellwick::test
