#include "platform/linux/audio/DecoderProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/linux/audio/FfmpegDecoder.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"

namespace bellwick {
namespace {

const std::filesystem::path helper =
    std::filesystem::path(BELLWICK_BUILD_DIR) / "libexec" / "bellwick" / "bellwick-decode";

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
    auto again = decoder.decode(tone);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->samples, expected->samples);
    EXPECT_NE(decoder.pid(), firstHelper);

    decoder.close();
    EXPECT_FALSE(decoder.running());
}

TEST(DecoderProcess, MissingHelperMeansNoClip) {
    DecoderProcess decoder("/nonexistent/bellwick-decode");
    EXPECT_FALSE(decoder.decode("/nonexistent/tone.mp3"));
    EXPECT_FALSE(decoder.running());
}

}  // namespace
}  // namespace bellwick
