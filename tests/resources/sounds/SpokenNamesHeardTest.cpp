// Project names as Bellwick says them, made by the real decoding helper with flite, heard by an
// offline recogniser: once choosing among project names, as a listener who knows their projects
// does, and once with its whole vocabulary, whose words are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "agents/SpokenName.h"
#include "platform/linux/audio/DecoderProcess.h"
#include "resources/sounds/SpeechRecogniser.h"

namespace bellwick::test {
namespace {

const std::filesystem::path helper =
    std::filesystem::path(BELLWICK_BUILD_DIR) / "libexec" / "bellwick" / "bellwick-decode";

struct Name {
    const char* folder;
    const char* words;  // as the recogniser's dictionary spells them
};
const Name names[] = {{"bellwick", "bell wick"}, {"api-server", "api server"},
                      {"dotfiles", "dot files"}, {"web-app", "web app"},
                      {"billing", "billing"},    {"docs", "docs"},
                      {"backend", "backend"},    {"frontend", "front end"},
                      {"mobile", "mobile"},      {"infra", "infra"}};
// Other names a user's projects may have, close to those above in sound or in words.
const char* const others[] = {"bell",        "bill",       "web site", "mobile app",  "api client",
                              "back office", "front desk", "dot net",  "billing api", "infra code",
                              "docker",      "blog",       "notes",    "scripts",     "tools",
                              "website",     "homepage",   "server",   "data store",  "chat"};

std::string grammar() {
    std::string g = "#JSGF V1.0;\ngrammar projects;\npublic <project> = ";
    bool first = true;
    auto add = [&](const std::string& phrase) {
        if (!first) g += " | ";
        g += phrase;
        first = false;
    };
    for (const auto& name : names) add(name.words);
    for (const char* other : others) add(other);
    return g + ";\n";
}

// The left channel at 16 kHz, through a windowed-sinc low-pass below the new Nyquist.
std::vector<std::int16_t> at16k(const AudioClip& clip) {
    constexpr int taps = 63;
    constexpr double cutoff = 7200.0 / AudioClip::rate;
    std::vector<double> kernel(taps);
    double sum = 0;
    for (int i = 0; i < taps; ++i) {
        const double x = i - (taps - 1) / 2.0;
        const double sinc = x == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * x) / (M_PI * x);
        kernel[i] = sinc * (0.54 - 0.46 * std::cos(2 * M_PI * i / (taps - 1)));
        sum += kernel[i];
    }
    const auto frames = static_cast<long>(clip.frames());
    std::vector<std::int16_t> out;
    // Half a second of quiet on either side, as a recording would have.
    out.resize(SpeechRecogniser::sampleRate / 2, 0);
    for (long f = 0; f < frames; f += 3) {
        double acc = 0;
        for (int i = 0; i < taps; ++i) {
            const long at = f + i - (taps - 1) / 2;
            if (at >= 0 && at < frames) acc += kernel[i] * clip.samples[std::size_t(at) * 2];
        }
        out.push_back(static_cast<std::int16_t>(std::clamp(acc / sum, -32768.0, 32767.0)));
    }
    out.resize(out.size() + SpeechRecogniser::sampleRate / 2, 0);
    return out;
}

std::string joined(std::string words) {
    words.erase(std::remove(words.begin(), words.end(), ' '), words.end());
    return words;
}

TEST(SpokenNamesHeard, EightOfTenCommonProjectNamesAreRecovered) {
    DecoderProcess decoder(helper);
    SpeechRecogniser among(BELLWICK_SPEECH_MODEL_DIR);
    SpeechRecogniser open(BELLWICK_SPEECH_MODEL_DIR);
    ASSERT_TRUE(among.ok() && open.ok())
        << "the model did not load from " << BELLWICK_SPEECH_MODEL_DIR;
    ASSERT_TRUE(among.restrictTo(grammar()));

    int recovered = 0;
    int heardOpenly = 0;
    std::printf("\n%-12s %-16s %-16s %s\n", "project", "said", "heard", "whole vocabulary");
    for (const auto& name : names) {
        const auto line = spokenName(name.folder);
        const auto clip = decoder.speak(line);
        ASSERT_TRUE(clip) << "the helper said nothing for " << line;
        const auto speech = at16k(*clip);
        const auto heard = among.recognise(speech);
        const auto openly = open.recognise(speech);
        const bool right = joined(heard) == joined(name.words);
        recovered += right;
        heardOpenly += joined(openly) == joined(name.words);
        std::printf("%-12s %-16s %-16s %s%s\n", name.folder, line.c_str(), heard.c_str(),
                    openly.c_str(), right ? "" : "  <- missed");
    }
    std::printf(
        "recovered among %zu project names: %d of 10; with the whole vocabulary: %d of "
        "10\n\n",
        std::size(names) + std::size(others), recovered, heardOpenly);
    EXPECT_GE(recovered, 8);
}

}  // namespace
}  // namespace bellwick::test
