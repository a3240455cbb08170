// The built-in clips as a listener meets them: every character line recognised by an offline
// recogniser and scored against its text, and every clip at one loudness. Prints the figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "resources/sounds/ClipReading.h"
#include "resources/sounds/ManifestClips.h"
#include "resources/sounds/SpeechRecogniser.h"
#include "resources/sounds/WordErrors.h"
#include "settings/BuiltInCatalogue.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Loudness is in LUFS and the true peak in dBTP, while silence and length are in seconds. The
// error rates are word errors per reference word, and one character may do worse than all of them
// together: 60 errors in 100 words pass the character's bound of 0.8 but would break the overall
// 0.55.
constexpr double targetLoudness = -20.0;
constexpr double loudnessTolerance = 0.5;
constexpr double maxTruePeak = -1.5;
constexpr double maxLeadingSilence = 0.005;
constexpr double maxSeconds = 2.7;
constexpr double maxErrorRate = 0.55;
constexpr double maxCharacterErrorRate = 0.8;

// One clip's way through the test: measure() fills in the clip and whether it is spoken, a worker
// adds the reading and the words heard, and the counts follow once all workers are done.
struct Result {
    ManifestClip clip;
    ClipReading reading;
    bool spoken = false;  // a character's line
    std::string heard;
    std::size_t words = 0;
    std::size_t errors = 0;
    // A clip without reference words rates 0, which avoids dividing by zero. The rate can pass 1
    // when more words are heard than were said.
    double rate() const {
        return words ? static_cast<double>(errors) / static_cast<double>(words) : 0.0;
    }
};

// Sums words and errors over many lines, so long lines weigh more than short ones; it is not a
// mean of the lines' rates.
struct Tally {
    std::size_t lines = 0;
    std::size_t words = 0;
    std::size_t errors = 0;
    double rate() const {
        return words ? static_cast<double>(errors) / static_cast<double>(words) : 0.0;
    }
};

bool isVoiceFolder(const std::string& folder) {
    return std::find(std::begin(voiceFolders), std::end(voiceFolders), folder) !=
           std::end(voiceFolders);
}

class BuiltInVoices : public ::testing::Test {
  protected:
    // A skip or a failed assertion here keeps the test body from running, so the body can rely on
    // a non-empty clip list.
    void SetUp() override {
#ifndef BELLWICK_SOUNDS_BUILT
        GTEST_SKIP() << "this build does not generate the built-in sounds (BELLWICK_SOUNDS=OFF)";
#endif
        ASSERT_TRUE(fs::is_directory(sounds)) << "the bellwick_sounds target has not run";
        clips = readManifestClips(fs::path(BELLWICK_SOURCE_DIR) / "resources/sounds/manifest.tsv");
        ASSERT_FALSE(clips.empty());
    }

    // Reads and recognises every clip, a recogniser per thread.
    std::vector<Result> measure() {
        // Filled completely before any thread starts: the workers hold references into the vector,
        // which must not grow under them.
        std::vector<Result> results;
        for (const auto& clip : clips)
            results.push_back({clip, {}, isVoiceFolder(clip.folder) && !clip.text.empty(), {}});
        // hardware_concurrency() may return 0 when the number is unknown, which becomes one
        // thread. The upper limit also caps how many copies of the model are loaded.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::unique_ptr<SpeechRecogniser>> recognisers;
        for (unsigned i = 0; i < threads; ++i) {
            recognisers.push_back(std::make_unique<SpeechRecogniser>(BELLWICK_SPEECH_MODEL_DIR));
            // Returns before any worker exists, so nothing has to be joined; the caller takes the
            // empty list as a model that did not load.
            if (!recognisers.back()->ok()) return {};
        }
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        workers.reserve(recognisers.size());
        for (auto& recogniser : recognisers)
            workers.emplace_back([&, r = recogniser.get()] {
                // Each fetch of the atomic counter hands out a different index, so no two workers
                // touch the same result and no lock is needed. A worker that finishes a short clip
                // simply takes the next one.
                for (auto n = next++; n < results.size(); n = next++) {
                    auto& result = results[n];
                    result.reading =
                        readClip(sounds / result.clip.folder / result.clip.file, scratch.path());
                    if (result.spoken && result.reading.ok)
                        result.heard = r->recognise(result.reading.speech);
                    // Drops the samples as soon as they have been recognised, so the audio of all
                    // the clips is not held in memory at once.
                    result.reading.speech = {};
                }
            });
        // After the joins no worker uses a recogniser, so the first one can be asked about its
        // vocabulary from this thread.
        for (auto& worker : workers) worker.join();

        auto known = [&](const std::string& word) { return recognisers.front()->knows(word); };
        for (auto& result : results) {
            if (!result.spoken) continue;
            // The text and what was heard go through the same word splitting with the same
            // vocabulary, so that differences in notation do not count as errors.
            auto reference = spokenWords(result.clip.text, known);
            result.words = reference.size();
            result.errors = wordErrors(reference, spokenWords(result.heard, known));
        }
        return results;
    }

    const fs::path sounds = fs::path(BELLWICK_SHARE_DIR) / "Sounds";
    std::vector<ManifestClip> clips;
    TempDir scratch;
};

void printClips(const std::vector<Result>& results) {
    std::printf("\n%-52s %7s %6s %7s %7s %5s\n", "clip", "LUFS", "dBTP", "lead ms", "seconds",
                "WER");
    for (const auto& r : results) {
        auto name = r.clip.folder + "/" + r.clip.file;
        if (!r.reading.ok) {
            std::printf("%-52s unreadable: %s\n", name.c_str(), r.reading.errors.c_str());
            continue;
        }
        std::printf("%-52s %7.2f %6.2f %7.2f %7.3f", name.c_str(), r.reading.loudness,
                    r.reading.truePeak, r.reading.leadingSilence * 1000, r.reading.seconds);
        if (r.spoken) std::printf(" %5.2f", r.rate());
        std::printf("\n");
    }
}

// Takes the pointers by value, so sorting leaves the caller's order alone. Lines with equal rates
// stay in manifest order.
void printWorst(std::vector<const Result*> spoken) {
    std::stable_sort(spoken.begin(), spoken.end(),
                     [](const Result* a, const Result* b) { return a->rate() > b->rate(); });
    std::printf("\nThe ten worst lines\n");
    for (std::size_t i = 0; i < spoken.size() && i < 10; ++i)
        std::printf("%5.2f  %s/%s\n       said:  %s\n       heard: %s\n", spoken[i]->rate(),
                    spoken[i]->clip.folder.c_str(), spoken[i]->clip.file.c_str(),
                    spoken[i]->clip.text.c_str(), spoken[i]->heard.c_str());
}

TEST_F(BuiltInVoices, EveryLineIsMadeOutAndEveryClipIsAtOneLoudness) {
    auto results = measure();
    ASSERT_FALSE(results.empty()) << "the recogniser's model did not load from "
                                  << BELLWICK_SPEECH_MODEL_DIR;

    std::map<std::string, Tally> characters;
    Tally all;
    std::vector<const Result*> spoken;
    for (const auto& r : results) {
        if (!r.spoken) continue;
        // Points into results, which must stay unchanged for as long as spoken is used.
        spoken.push_back(&r);
        for (auto* tally : {&characters[r.clip.folder], &all}) {
            ++tally->lines;
            tally->words += r.words;
            tally->errors += r.errors;
        }
    }
    // All figures are printed before the first check, so they can be read whether the limits hold
    // or not.
    printClips(results);
    printWorst(spoken);
    std::printf("\n%-30s %5s %5s %6s\n", "word error rate", "lines", "words", "WER");
    for (auto folder : voiceFolders) {
        // A folder without a single line gets an empty tally here: it is printed as zeros and then
        // fails the check for more than 0 lines below.
        const auto& tally = characters[std::string(folder)];
        std::printf("%-30s %5zu %5zu %6.3f\n", std::string(folder).c_str(), tally.lines,
                    tally.words, tally.rate());
    }
    std::printf("%-30s %5zu %5zu %6.3f\n\n", "all characters", all.lines, all.words, all.rate());

    for (const auto& r : results) {
        SCOPED_TRACE(r.clip.folder + "/" + r.clip.file);
        EXPECT_TRUE(r.reading.ok) << r.reading.errors;
        // A clip that could not be read has no figures worth checking, and one failure for it is
        // enough.
        if (!r.reading.ok) continue;
        EXPECT_NEAR(r.reading.loudness, targetLoudness, loudnessTolerance);
        EXPECT_LE(r.reading.truePeak, maxTruePeak);
        EXPECT_LE(r.reading.leadingSilence, maxLeadingSilence);
        EXPECT_LE(r.reading.seconds, maxSeconds);
    }
    for (auto folder : voiceFolders) {
        const auto& tally = characters[std::string(folder)];
        EXPECT_GT(tally.lines, 0u) << folder;
        EXPECT_LE(tally.rate(), maxCharacterErrorRate) << folder;
    }
    EXPECT_LE(all.rate(), maxErrorRate);
}

}  // namespace
}  // namespace bellwick::test
