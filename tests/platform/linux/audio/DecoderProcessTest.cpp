/*
 * Checks how DecoderProcess starts, uses, replaces and ends the helper process that decodes clips
 * and speaks lines for it. With the real helper, results are compared sample for sample with
 * decodeAudioFile run inside the test, and an unchanged pid shows that a refused request did not
 * cost the helper. The failure tests use shell scripts that misbehave on their first run and leave
 * their process id in a file, which firstRun reads to follow that process from outside. What the
 * kernel reports under /proc tells which libraries and limits a helper has.
 */
#include "platform/linux/audio/DecoderProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <vector>

#include "FakeDecoders.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "platform/linux/audio/HelperLaunch.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;
const std::filesystem::path helper = test::realDecoder;

TEST(DecoderProcess, DecodesWhatTheDecoderDecodesAndOutlivesItsHelper) {
    if (!test::haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg to make a test file";
    test::TempDir dir;
    const auto tone = dir / "tone.mp3";
    ASSERT_TRUE(test::makeTone(tone, 440, 0.5));
    const auto expected = decodeAudioFile(tone);
    ASSERT_TRUE(expected);

    DecoderProcess decoder(helper);
    EXPECT_FALSE(decoder.running()) << "started only when first needed";
    auto clip = decoder.decode(tone);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, expected->samples);
    ASSERT_TRUE(decoder.running());

    // A file that does not decode is an answer, not a broken helper.
    const auto text = dir.write("notes.mp3", "not audio at all");
    const auto firstHelper = decoder.pid();
    EXPECT_FALSE(decoder.decode(text));
    EXPECT_EQ(decoder.pid(), firstHelper);

    // A helper that died is replaced at the next request.
    ::kill(firstHelper, SIGKILL);
    ::waitpid(firstHelper, nullptr, 0);
    // waitpid has already reaped the old helper, so this request meets a process that is surely
    // gone, not one still dying.
    auto again = decoder.decode(tone);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->samples, expected->samples);
    EXPECT_NE(decoder.pid(), firstHelper);

    decoder.close();
    EXPECT_FALSE(decoder.running());
}

// Searches the process's memory map for the library's file name. The map of a process that is gone
// cannot be read, which gives an empty text and so false.
bool maps(pid_t pid, const std::string& library) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    return std::string(std::istreambuf_iterator<char>(in), {}).find(library) != std::string::npos;
}

// The voice is opened by the first line spoken, in the helper that decodes, and a line reads
// like a decoded clip: both channels alike, speech from its first sample to its last.
TEST(DecoderProcess, SpeaksALineInTheSameHelperLoadingTheVoiceOnlyThen) {
    if (!test::haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg to make a test file";
    test::TempDir dir;
    const auto tone = dir / "tone.wav";
    ASSERT_TRUE(test::makeTone(tone, 440, 0.2));
    DecoderProcess decoder(helper);
    ASSERT_TRUE(decoder.decode(tone));
    const auto pid = decoder.pid();
    EXPECT_FALSE(maps(pid, "libflite")) << "a helper that only decodes maps no speech engine";

    auto line = decoder.speak("bellwick, on build box");
    ASSERT_TRUE(line);
    EXPECT_EQ(decoder.pid(), pid);
    EXPECT_TRUE(maps(pid, "libflite_cmu_us_rms"));
    const double seconds = double(line->frames()) / AudioClip::rate;
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 3.0);
    int peak = 0;
    // Samples are interleaved, left then right, so each step of two compares one frame's channels.
    // Writing the bound as i + 1 < size keeps an empty clip from wrapping the unsigned size below
    // zero.
    for (std::size_t i = 0; i + 1 < line->samples.size(); i += 2) {
        EXPECT_EQ(line->samples[i], line->samples[i + 1]);
        peak = std::max(peak, std::abs(int(line->samples[i])));
    }
    EXPECT_GT(peak, 8000) << "at the built-in sounds' level";
    EXPECT_LT(peak, 32000) << "with room below full scale";
    EXPECT_GT(std::abs(int(line->samples.front())), 20) << "no silence before the speech";
    EXPECT_GT(std::abs(int(line->samples.back())), 20) << "nor after it";

    // What cannot be spoken fails alone; the helper goes on decoding.
    struct Case {
        const char* name;
        std::string line;
    };
    // The NUL case passes its length, 4 + 1 + 4 = 9; built from the literal alone, the string
    // would end at the NUL and be the speakable "bell".
    const Case unspoken[] = {{"empty", ""},
                             {"past the bound", std::string(513, 'a')},
                             {"a NUL inside", std::string("bell\0wick", 9)}};
    for (const auto& c : unspoken) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decoder.speak(c.line));
        // Decoding right after each refusal shows that requests and answers are still in step, and
        // the pid below that no new helper was started to get there.
        EXPECT_TRUE(decoder.decode(tone));
        EXPECT_EQ(decoder.pid(), pid);
    }
}

TEST(DecoderProcess, MissingHelperMeansNoClip) {
    DecoderProcess decoder("/nonexistent/bellwick-decode");
    EXPECT_FALSE(decoder.decode("/nonexistent/tone.mp3"));
    EXPECT_FALSE(decoder.running());
}

// Each way a helper can fail costs the one request, within the deadline; the helper is killed
// and the next request gets a working one.
TEST(DecoderProcess, AHelperThatFailsToAnswerIsReplacedAndOnlyItsRequestFails) {
    if (!test::haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg to make a test file";
    test::TempDir dir;
    const auto tone = dir / "tone.wav";
    ASSERT_TRUE(test::makeTone(tone, 440, 0.2));
    const auto expected = decodeAudioFile(tone);
    ASSERT_TRUE(expected);
    for (const auto& how :
         {test::stopsAnswering, test::printsGarbage, test::diesMidReply, test::promisesTooMuch}) {
        SCOPED_TRACE(how.name);
        // Each misbehaviour gets a script name of its own, because the script decides by its .pid
        // file whether this is its first run. With a shared name in this one directory, only the
        // first case would misbehave.
        const auto fake =
            test::writeFakeDecoder(dir.path(), how, std::string("decode-") + how.name);
        DecoderProcess decoder(fake, 2s);  // room for the real helper in a slow build
        EXPECT_FALSE(decoder.decode(tone));
        const auto bad = test::firstRun(fake);
        ASSERT_TRUE(bad);
        // Looked at once, without waiting: the helper must be dead by the time decode returns. The
        // pid is still the right one after the script's exec of sleep, since exec keeps the
        // process id.
        EXPECT_TRUE(test::processGone(*bad)) << "the failed helper was left running";
        EXPECT_FALSE(decoder.running());
        // The .pid file exists now, so the same script goes straight to the real helper.
        auto next = decoder.decode(tone);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->samples, expected->samples);
    }
}

TEST(DecoderProcess, InterruptEndsADecodeThatWouldWaitLong) {
    test::TempDir dir;
    const auto fake = test::writeFakeDecoder(dir.path(), test::stopsAnswering);
    const auto file = dir.write("tone.wav", "RIFF....WAVE");
    // With a deadline of an hour, only the interrupt can end the decode within the ten seconds
    // allowed below.
    DecoderProcess decoder(fake, std::chrono::hours(1));
    auto decoding = std::async(std::launch::async, [&] { return decoder.decode(file); });
    // Waits until the script has written its pid, so that the interrupt meets a decode under way
    // and not one that has yet to start its helper.
    ASSERT_TRUE(test::firstRun(fake));
    decoder.interrupt();
    ASSERT_EQ(decoding.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(decoding.get());
    EXPECT_FALSE(decoder.decode(file)) << "nothing more is decoded once interrupted";
}

TEST(DecoderProcess, TheHelperDiesWithTheProgramThatStartedIt) {
    test::TempDir dir;
    const auto fake = test::writeFakeDecoder(dir.path(), test::stopsAnswering);
    const auto file = dir.write("tone.wav", "RIFF....WAVE");
    // The fork stands for the program. Its DecoderProcess is built in the child, which makes the
    // helper a grandchild of the test: killing the child takes away the helper's parent, with no
    // destructor run to clean up.
    const pid_t app = ::fork();
    if (app == 0) {
        DecoderProcess decoder(fake, std::chrono::hours(1));
        decoder.decode(file);
        ::_exit(0);
    }
    ASSERT_GT(app, 0);
    // The child's memory is not shared with the test, so the helper's pid has to come through the
    // file. It is asserted only after the child is killed and reaped, so a failure here leaves no
    // child behind.
    const auto helperPid = test::firstRun(fake);
    ::kill(app, SIGKILL);
    ::waitpid(app, nullptr, 0);
    ASSERT_TRUE(helperPid);
    // Polls, because the helper's end follows its parent's and need not be complete when waitpid
    // returns.
    EXPECT_TRUE(test::becomesGone(*helperPid)) << "the helper outlived its program";
}

// Returns what follows the limit's name on its line, or an empty string if the process or the line
// is not found; the size checks in the test below catch that before indexing.
std::string limitLine(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0) return line.substr(name.size());
    return {};
}

TEST(DecoderProcess, TheHelperRunsWithoutCoreFilesAndWithBoundedTimeAndMemory) {
    if (!test::haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg to make a test file";
    test::TempDir dir;
    const auto tone = dir / "tone.wav";
    ASSERT_TRUE(test::makeTone(tone, 440, 0.2));
    DecoderProcess decoder(helper);
    ASSERT_TRUE(decoder.decode(tone));
    // Splits at runs of blanks, so a line's padding does not matter: word 0 is the soft limit,
    // word 1 the hard one.
    const auto words = [](const std::string& s) {
        std::istringstream in(s);
        std::vector<std::string> w{std::istream_iterator<std::string>(in), {}};
        return w;
    };
    const auto core = words(limitLine(decoder.pid(), "Max core file size"));
    const auto cpu = words(limitLine(decoder.pid(), "Max cpu time"));
    const auto memory = words(limitLine(decoder.pid(), "Max address space"));
    ASSERT_GE(core.size(), 2u);
    ASSERT_GE(cpu.size(), 2u);
    ASSERT_GE(memory.size(), 2u);
    EXPECT_EQ(core[0], "0");
    EXPECT_EQ(core[1], "0");
    // The hard limit is the one that counts here, since a process may raise its soft limit up to
    // it.
    EXPECT_NE(cpu[1], "unlimited");
    if (helperAddressSpaceLimited)
        EXPECT_NE(memory[1], "unlimited");
    else
        EXPECT_EQ(memory[1], "unlimited") << "a sanitizer build cannot run in a small space";
}

// An ID3 tag in front of an ffconcat list that names the real sounds beside it: FFmpeg would
// skip the tag, take the list and decode all of them.
TEST(DecoderProcess, AListOfOtherFilesDressedAsMp3DecodesNothing) {
    if (!test::haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg to make a test file";
    test::TempDir dir;
    ASSERT_TRUE(test::makeTone(dir / "a.wav", 440, 1.0));
    ASSERT_TRUE(test::makeTone(dir / "b.mp3", 660, 1.0));
    ASSERT_TRUE(test::makeTone(dir / "c.m4a", 880, 1.0));
    std::string list = "ffconcat version 1.0\n";
    // Twenty rounds of three one-second files: followed, the list would give about 60 seconds of
    // sound.
    for (int i = 0; i < 20; ++i) list += "file a.wav\nfile b.mp3\nfile c.m4a\n";
    const auto fake =
        dir.write("Funny.mp3", std::string("ID3\x04\x00\x00\x00\x00\x00\x00", 10) + list);

    EXPECT_FALSE(decodeAudioFile(fake));
    DecoderProcess decoder(helper);
    EXPECT_FALSE(decoder.decode(fake));
    // The named files decode on their own, so it is the list that was refused, not its entries.
    for (auto name : {"a.wav", "b.mp3", "c.m4a"}) EXPECT_TRUE(decoder.decode(dir / name)) << name;
}

}  // namespace
}  // namespace bellwick
