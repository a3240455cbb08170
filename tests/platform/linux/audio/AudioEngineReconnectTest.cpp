#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/linux/audio/AudioEngine.h"
#include "support/PulseDaemonLaunch.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/VirtualQueue.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;

// A PulseAudio daemon of this test's own, on a socket in a temp dir, that can go away and
// come back.
class PrivateServer {
  public:
    explicit PrivateServer(const std::filesystem::path& dir)
        : launch_(test::pulseDaemonLaunch(dir, "reconnect_null")) {}
    ~PrivateServer() { stop(); }
    std::string address() const { return launch_.address(); }

    bool start() {
        std::vector<std::string> base;
        for (char** e = environ; *e; ++e) base.emplace_back(*e);
        pid_ = test::spawnPulseDaemon(launch_, base);
        return pid_ > 0;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        std::error_code ec;
        std::filesystem::remove(launch_.socket, ec);
    }

  private:
    test::PulseDaemonLaunch launch_;
    pid_t pid_ = -1;
};

// Starting and losing a server can take a while on a loaded machine.
constexpr auto patience = 10000ms;

PlayRequest quietRequest(const std::filesystem::path& file, std::function<void()> onFinished) {
    PlayRequest request;
    request.file = file;
    request.volume = 0.0f;
    request.onFinished = std::move(onFinished);
    return request;
}

TEST(AudioEngineReconnect, RequestsFailQuietlyWithoutAServerAndPlaybackResumesWhenItIsBack) {
    if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0 || !test::haveFfmpeg()) {
        if (std::getenv("BELLWICK_TEST_PULSE_SERVER")) FAIL() << "pulseaudio or ffmpeg missing";
        GTEST_SKIP() << "needs pulseaudio and ffmpeg";
    }
    test::TempDir dir;
    auto clip = dir / "blip.wav";
    ASSERT_TRUE(test::makeTone(clip, 800, 0.1));
    PrivateServer server(dir / "pulse");
    test::VirtualQueue queue;
    AudioEngine engine(
        queue,
        {.server = server.address(), .sink = std::nullopt, .cacheBytes = 1u << 20, .decoder = {}});

    // No server yet: a request is accepted and let go, and nothing waits on it.
    EXPECT_FALSE(engine.connected());
    bool ended = false;
    auto dropped = engine.play(quietRequest(clip, [&] { ended = true; }));
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(queue.runUntil([&] { return ended; }, patience));

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(queue.runUntil([&] { return engine.connected(); }, patience)) << "never connected";

    auto played = [&] {
        bool finished = false;
        auto p = engine.play(quietRequest(clip, [&] { finished = true; }));
        return p && queue.runUntil([&] { return finished; }, patience);
    };
    EXPECT_TRUE(played());

    // The server goes away in the middle of a sound: the sound ends, nothing hangs.
    auto longClip = dir / "long.wav";
    ASSERT_TRUE(test::makeTone(longClip, 300, 3.0));
    bool cut = false;
    auto playing = engine.play(quietRequest(longClip, [&] { cut = true; }));
    ASSERT_TRUE(playing);
    test::VirtualQueue idle;
    idle.runUntil([] { return false; }, 200ms);  // let it start
    server.stop();
    ASSERT_TRUE(queue.runUntil([&] { return !engine.connected(); }, patience));
    EXPECT_TRUE(queue.runUntil([&] { return cut; }, 1000ms));
    EXPECT_TRUE(played()) << "a request without a server still ends";

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(queue.runUntil([&] { return engine.connected(); }, patience))
        << "did not reconnect";
    EXPECT_EQ(engine.connections(), 2);
    EXPECT_TRUE(played());
}

}  // namespace
}  // namespace bellwick
