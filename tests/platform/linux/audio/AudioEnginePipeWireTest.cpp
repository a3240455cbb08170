// On PipeWire a sound must run the graph at short cycles of its own: pipewire-pulse takes a
// stream's quantum from its buffer attributes, whatever node.latency the stream names, and a
// sound sized to the default would be mixed a whole 1024-frame cycle later.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "PlayRequests.h"
#include "platform/linux/audio/AudioEngine.h"
#include "support/PrivateSink.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/VirtualQueue.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;

// The PipeWire runtime folder behind the suite's pipewire-pulse address, "unix:<dir>/pulse/native".
std::string runtimeOf(const std::string& server) {
    const std::string prefix = "unix:", suffix = "/pulse/native";
    if (!server.starts_with(prefix) || !server.ends_with(suffix)) return {};
    return server.substr(prefix.size(), server.size() - prefix.size() - suffix.size());
}

// node.latency of every playback stream of the application, as the server lists them.
std::set<std::string> bellwickStreamLatencies(const std::string& runtime) {
    const std::string command = "XDG_RUNTIME_DIR='" + runtime + "' pw-dump 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    std::set<std::string> latencies;
    const auto objects = nlohmann::json::parse(out, nullptr, false);
    if (!objects.is_array()) return latencies;
    for (const auto& object : objects) {
        const auto props =
            object.value(nlohmann::json::json_pointer("/info/props"), nlohmann::json::object());
        if (props.value("media.class", "") == "Stream/Output/Audio" &&
            props.value("application.name", "") == "Bellwick")
            latencies.insert(props.value("node.latency", "none"));
    }
    return latencies;
}

TEST(AudioEnginePipeWireTest, ASoundRunsTheGraphAtCyclesOfAQuarterOfTheDefault) {
    const char* server = std::getenv("BELLWICK_TEST_PIPEWIRE_PULSE_SERVER");
    if (!server) {
        if (std::getenv("BELLWICK_TEST_PULSE_SERVER")) FAIL() << "the suite started no PipeWire";
        GTEST_SKIP() << "needs BELLWICK_TEST_PIPEWIRE_PULSE_SERVER (scripts/test.sh sets it)";
    }
    const auto runtime = runtimeOf(server);
    ASSERT_FALSE(runtime.empty()) << server;
    setenv("PULSE_SERVER", server, 1);  // for the sink's pactl
    test::PrivateSink sink;
    test::TempDir dir;
    ASSERT_TRUE(sink.ok());
    ASSERT_TRUE(test::makeTone(dir / "long.wav", 440, 3.0));

    test::VirtualQueue queue;
    AudioEngine::Options options;
    options.server = server;
    options.sink = sink.name();
    AudioEngine engine(queue, options);
    ASSERT_TRUE(queue.runUntil([&] { return engine.connected(); }));
    auto ending = std::make_shared<test::Ending>();
    auto playback = engine.play(test::request(dir / "long.wav", 0.2f, ending));
    ASSERT_TRUE(playback);

    // The stream that plays and the one made ahead for the next sound alike.
    std::set<std::string> latencies;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (latencies.empty() && std::chrono::steady_clock::now() < deadline) {
        queue.runPending();
        latencies = bellwickStreamLatencies(runtime);
    }
    EXPECT_EQ(latencies, std::set<std::string>{"256/48000"});
    playback->stop();
}

}  // namespace
}  // namespace bellwick
