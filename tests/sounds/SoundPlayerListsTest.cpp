// The lists a shuffle draws from are kept between requests: they must follow every change of
// the store, the library and the files themselves as if each request had read them afresh.

#include <algorithm>
#include <functional>
#include <set>

#include "settings/TriggerTable.h"
#include "sounds/SoundPlayer.h"
#include "sounds/SoundsFixture.h"
#include "support/RecordingAudio.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

class SoundPlayerListsTest : public SoundsFixture {
  protected:
    void SetUp() override {
        build();
        store->cooldownSeconds = 0.0;
        player = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{*store, *library, audio, queue, log, systemRandomIndex()});
    }

    std::string custom(const std::string& name) {
        return temp.write("home/.local/share/Bellwick/CustomSounds/" + name, "ID3").string();
    }
    // The files the next requests play. A shuffle of two or more never plays one twice in a
    // row; the defaults may.
    std::set<std::string> heard(const std::function<void()>& request, int times = 40) {
        const auto before = audio.plays.size();
        for (int i = 0; i < times; ++i) request();
        auto played = audio.playedPaths();
        played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(before));
        lastRepeated = false;
        for (std::size_t i = 1; i < played.size(); ++i)
            lastRepeated = lastRepeated || played[i] == played[i - 1];
        return {played.begin(), played.end()};
    }
    std::set<std::string> defaultsOf(const std::string& key) const {
        auto paths = defaultSoundPaths(files, store->resources(), key);
        return {paths.begin(), paths.end()};
    }

    RecordingAudio audio;
    std::unique_ptr<SoundPlayer> player;
    bool lastRepeated = false;
};

TEST_F(SoundPlayerListsTest, AListFollowsEveryWriteOfTheStore) {
    const auto b = custom("b.mp3"), c = custom("c.mp3"), d = custom("d.mp3");
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    auto records = store->batteryThresholds.get();
    ASSERT_FALSE(records.empty());
    records.front().customSoundMode = SoundSelectionMode::shuffle;
    const auto thresholdKey = records.front().defaultSoundKey();
    store->batteryThresholds = records;

    struct Case {
        const char* what;
        std::string key;
        std::function<void(const Paths&)> write;
        std::function<void()> request;
    };
    auto writeThreshold = [&](const Paths& paths) {
        auto changed = store->batteryThresholds.get();
        changed.front().customSoundPaths = paths;
        store->batteryThresholds = changed;
    };
    const Case cases[] = {
        {"a trigger's list", "usb_plug", [&](const Paths& p) { store->usbPlugSoundPaths = p; },
         [&] { playTrigger(*player, *store, trigger("usb_plug")); }},
        {"a trigger's list, asked with a copy of it", "usb_plug",
         [&](const Paths& p) { store->usbPlugSoundPaths = p; },
         [&] {
             const Paths copy = store->usbPlugSoundPaths.get();
             player->playShuffle("USB", "usb_plug", copy);
         }},
        // As the battery monitor asks: from its own copy of the records.
        {"a threshold's list", thresholdKey, writeThreshold,
         [&] {
             const auto copy = store->batteryThresholds.get();
             playTrigger(*player, thresholdCategory, thresholdKey, copy.front().customSoundMode,
                         copy.front().customSoundPaths);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // A built-in stored where an older copy of the application kept it plays from its
        // place now; the next list has other files at the same places.
        test.write({"/old/copy/share/Sounds/Meme/Bruh.mp3", b});
        EXPECT_EQ(heard(test.request), (std::set<std::string>{builtIn("Meme/Bruh.mp3"), b}));
        EXPECT_FALSE(lastRepeated);
        test.write({c, d});
        EXPECT_EQ(heard(test.request), (std::set<std::string>{c, d}));
        EXPECT_FALSE(lastRepeated);
        // A rename through the library rewrites the list in the store.
        auto renamed = library->renameCustomSound(d, "e");
        ASSERT_TRUE(renamed);
        EXPECT_EQ(heard(test.request), (std::set<std::string>{c, renamed->string()}));
        EXPECT_FALSE(lastRepeated);
        ASSERT_TRUE(library->renameCustomSound(*renamed, "d"));
        test.write({});
        auto fallback = heard(test.request, 10);
        auto defaults = defaultsOf(test.key);
        EXPECT_TRUE(
            std::includes(defaults.begin(), defaults.end(), fallback.begin(), fallback.end()))
            << "an empty list plays the key's defaults, or nothing when it has none";
    }
}

TEST_F(SoundPlayerListsTest, FilesGoneOrBackByHandCountAtTheNextRequest) {
    const Paths abc = {custom("a.mp3"), custom("b.mp3"), custom("c.mp3")};
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = abc;
    auto request = [&] { playTrigger(*player, *store, trigger("usb_plug")); };
    EXPECT_EQ(heard(request).size(), 3u);

    fs::remove(abc[1]);
    EXPECT_EQ(heard(request), (std::set<std::string>{abc[0], abc[2]}));
    EXPECT_FALSE(lastRepeated);
    fs::remove(abc[0]);
    EXPECT_EQ(heard(request, 5), (std::set<std::string>{abc[2]}));
    fs::remove(abc[2]);
    auto fallback = heard(request, 10);
    auto defaults = defaultsOf("usb_plug");
    EXPECT_FALSE(fallback.empty());
    EXPECT_TRUE(std::includes(defaults.begin(), defaults.end(), fallback.begin(), fallback.end()));

    custom("b.mp3");
    EXPECT_EQ(heard(request, 5), (std::set<std::string>{abc[1]}));
}

TEST_F(SoundPlayerListsTest, ARequestLooksOnlyAtTheFilesItDraws) {
    Paths many;
    for (int i = 0; i < 300; ++i) many.push_back(custom("sound " + std::to_string(i) + ".mp3"));
    const std::set<std::string> listed(many.begin(), many.end());
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = many;
    auto lookedAt = [&] {
        std::vector<std::string> paths;
        for (const auto& call : files.callsOf(ScriptedFiles::Operation::status))
            paths.push_back(call.path.string());
        files.calls.clear();
        return paths;
    };
    lookedAt();
    // The first request, which makes the list ready, looks at no more: no custom sound could
    // be a built-in that moved.
    const int requests = 20;
    for (int i = 0; i < requests; ++i) {
        playTrigger(*player, *store, trigger("usb_plug"));
        auto paths = lookedAt();
        SCOPED_TRACE(i);
        // The pick drawn ahead, and the next one drawn (again when it was the one just heard).
        EXPECT_LE(paths.size(), 3u);
        for (const auto& path : paths) EXPECT_TRUE(listed.count(path)) << path;
    }
    EXPECT_EQ(audio.plays.size(), std::size_t(requests));
}

TEST_F(SoundPlayerListsTest, HidingADefaultSoundTakesItOutOfTheDrawAtOnce) {
    auto request = [&] { player->playSingle("USB", "usb_plug", std::nullopt); };
    auto defaults = defaultsOf("usb_plug");
    ASSERT_GT(defaults.size(), 2u);
    EXPECT_EQ(heard(request, 60), defaults);

    auto hide = [&](const std::string& path) {
        for (auto& [category, urls] : library->bundledSounds())
            for (auto& url : urls)
                if (url.string() == path) library->removeBuiltInSound(category, url);
    };
    const std::string kept = *defaults.begin();
    for (const auto& path : defaults)
        if (path != kept) hide(path);
    EXPECT_EQ(heard(request), (std::set<std::string>{kept}));
    hide(kept);
    EXPECT_TRUE(heard(request, 1).empty());
    EXPECT_EQ(log.lines.back(), "Bellwick: No sound file found for USB/usb_plug");
}

}  // namespace
}  // namespace bellwick::test
