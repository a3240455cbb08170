// The generated built-in sounds, read the way the application reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/files/PosixFiles.h"
#include "settings/BuiltInCatalogue.h"
#include "settings/DefaultSoundNames.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

const PosixFiles disk;

// Threshold keys are records, not rows: one per level band.
constexpr std::array<std::string_view, 3> batteryKeys{"battery_50", "battery_20", "battery_5"};

// Row keys come first, then the battery keys; a key shared by two rows stays in twice and is just
// checked again.
std::vector<std::string> defaultKeys() {
    std::vector<std::string> keys;
    for (const auto& row : triggerTable()) keys.emplace_back(row.defaultSoundKey);
    keys.insert(keys.end(), batteryKeys.begin(), batteryKeys.end());
    return keys;
}

// The cast matters: std::tolower is undefined for negative values, which a plain char can hold for
// bytes above 127.
std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Inside single quotes the shell takes spaces literally, so Sad Violin.mp3 stays one argument. A
// quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Decoded {
    bool ok = false;
    double seconds = 0;
    std::string errors;
};

// Decodes the whole first audio stream; ffmpeg reports the decoded length as progress.
Decoded decode(const fs::path& file) {
    // Because of 2>&1, errors and progress reports arrive through one pipe, and the loop below has
    // to tell them apart.
    auto command = "ffmpeg -nostdin -v error -xerror -i " + shellQuoted(file.string()) +
                   " -map 0:a:0 -f null -progress pipe:1 - 2>&1";
    Decoded result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::string output;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    // The status is 0 only for a normal exit with code 0. Without ffmpeg the shell itself exits
    // with 127, so that fails as well.
    const int status = pclose(pipe);

    // Stays -1 when no out_time_us line arrives, which the final check counts as a failure.
    long long micros = -1;
    std::size_t start = 0;
    while (start < output.size()) {
        auto end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        auto eq = line.find('=');
        // A progress line has only lower-case letters, digits and underscores before its equals
        // sign: out_time_us=1500000 qualifies, a message with a space or bracket there does not.
        // eq > 0 is needed because all_of is true for an empty range.
        bool progress = eq != std::string::npos && eq > 0 &&
                        std::all_of(line.begin(), line.begin() + static_cast<long>(eq), [](char c) {
                            return std::islower(static_cast<unsigned char>(c)) || c == '_' ||
                                   std::isdigit(static_cast<unsigned char>(c));
                        });
        if (!progress) {
            result.errors += line + "\n";
        } else if (line.starts_with("out_time_us=")) {
            // Each report overwrites the one before, so the last gives the length. 12 is the
            // length of "out_time_us=".
            micros = std::atoll(line.c_str() + 12);
        }
    }
    // Exit code 0 is not enough: any line that is not progress fails the clip too.
    result.ok = status == 0 && result.errors.empty() && micros >= 0;
    result.seconds = static_cast<double>(micros) / 1e6;
    return result;
}

class BuiltSounds : public ::testing::Test {
  protected:
    // GTEST_SKIP returns from here, so a build without the sounds never reaches the directory
    // check. After a skip or a failed assertion the test body does not run.
    void SetUp() override {
#ifndef BELLWICK_SOUNDS_BUILT
        GTEST_SKIP() << "this build does not generate the built-in sounds (BELLWICK_SOUNDS=OFF)";
#endif
        ASSERT_TRUE(fs::is_directory(fs::path(BELLWICK_SHARE_DIR) / "Sounds"))
            << "the bellwick_sounds target has not run";
    }

    const Resources resources{fs::path(BELLWICK_SHARE_DIR)};
};

TEST_F(BuiltSounds, CatalogueHoldsTheSevenFoldersInCodePointOrder) {
    std::vector<std::string> names;
    for (const auto& category : loadBuiltInCatalogue(disk, resources))
        names.push_back(category.category);
    EXPECT_THAT(names, ::testing::ElementsAre("British Race Car Commentator", "Cheeky Irish Lad",
                                              "Italian Opera Man", "Meme", "New Yorkern",
                                              "Thick Australian", "Valley Girl"));
}

TEST_F(BuiltSounds, MemeHoldsExactlyTheNineExtraSounds) {
    std::set<std::string> files;
    for (const auto& category : loadBuiltInCatalogue(disk, resources))
        if (category.category == "Meme")
            for (const auto& url : category.urls) files.insert(url.filename().string());
    EXPECT_THAT(files, ::testing::UnorderedElementsAre(
                           "Bruh.mp3", "Sad Violin.mp3", "Awkward Cricket.mp3", "Thud.m4a",
                           "Rizz.m4a", "Air horn.m4a", "Ahh.mp3", "Fah!.m4a", "Fart.m4a"));

    // Every extra any key asks for is there, so no default list comes up short.
    for (const auto& key : defaultKeys())
        for (const auto& extra : extraSounds(key))
            EXPECT_TRUE(
                files.contains(std::string(extra.name) + "." + std::string(extra.extension)))
                << key << " wants " << extra.name;
}

TEST_F(BuiltSounds, EveryDefaultKeyGetsAtLeastTwoLinesFromEveryVoice) {
    for (const auto& key : defaultKeys()) {
        std::map<std::string, int> linesPerVoice;
        for (const auto& path : defaultSoundPaths(disk, resources, key)) {
            auto folder = fs::path(path).parent_path().filename().string();
            if (folder != "Meme") ++linesPerVoice[folder];
        }
        // operator[] yields 0 for a voice that had no line at all, so a missing voice fails here
        // too.
        for (auto voice : voiceFolders)
            EXPECT_GE(linesPerVoice[std::string(voice)], 2) << key << " in " << voice;
    }
}

// A file that also starts with another name would play for the wrong trigger.
TEST_F(BuiltSounds, EveryVoiceFileServesExactlyOneSoundName) {
    // Keys may share a sound name; the set keeps each name once, in lower case, for the prefix
    // test below.
    std::set<std::string> names;
    for (const auto& key : defaultKeys())
        for (auto name : defaultSoundNames(key)) names.insert(lowered(std::string(name)));
    ASSERT_EQ(names.size(), 13u);

    for (const auto& category : loadBuiltInCatalogue(disk, resources)) {
        if (category.category == "Meme") continue;
        for (const auto& url : category.urls) {
            EXPECT_EQ(url.extension(), ".mp3") << url;
            auto stem = lowered(url.stem().string());
            // 0 means no sound name fits the file, 2 that it is ambiguous: with the names "cpu"
            // and "cpu high", CPU High 1.mp3 would count twice.
            auto matches = std::count_if(names.begin(), names.end(),
                                         [&](const std::string& n) { return stem.starts_with(n); });
            EXPECT_EQ(matches, 1) << url;
        }
    }
}

TEST_F(BuiltSounds, EveryClipDecodesAndLastsUnderThreeSeconds) {
    const auto clips = allSoundFiles(loadBuiltInCatalogue(disk, resources));
    // 13 names by 2 lines by 6 voices is 156, and the 9 Meme files make 165. It is a minimum
    // because a voice may have more lines.
    ASSERT_GE(clips.size(), 13u * 2 * 6 + 9);

    // Sized before the threads start and never resized. Each worker writes only the slots whose
    // index it drew, so no lock is needed.
    std::vector<Decoded> results(clips.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the number is unknown; the lower bound still gives
    // one worker.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back([&] {
            // next++ hands out each index once across all threads; a worker stops when it draws
            // one past the last clip.
            for (auto n = next++; n < clips.size(); n = next++) results[n] = decode(clips[n]);
        });
    // Results are complete only after the joins, and destroying a thread that is still joinable
    // would end the program.
    for (auto& worker : workers) worker.join();

    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(clips[i].string());
        EXPECT_TRUE(results[i].ok) << results[i].errors;
        // A clip without any progress report has a length of 0 or just below, which passes this
        // bound but not the lower one.
        EXPECT_LT(results[i].seconds, 3.0);
        // Shorter means the voice said nothing and only the padding is left.
        EXPECT_GT(results[i].seconds, 0.2);
    }
}

}  // namespace
}  // namespace bellwick
