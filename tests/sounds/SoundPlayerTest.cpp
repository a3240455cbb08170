/*
 * Checks which requests SoundPlayer lets through, which file it picks and what it logs, with a
 * RecordingAudio in place of real output. Requests go in through playSingle and playShuffle; the
 * evidence is the list of plays, their stopped flags and the log lines. Time moves only when a
 * test advances the queue, so the edges of the cooldown are exact. SetUp turns the cooldown off,
 * and tests that need one set it themselves. The last test sets a PreviewPlayer beside the player
 * on the same audio.
 */
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundPlayer.h"
#include "sounds/SoundsFixture.h"
#include "support/RecordingAudio.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

class SoundPlayerTest : public SoundsFixture {
  protected:
    void SetUp() override {
        build();
        store->cooldownSeconds = 0.0;
        player = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{*store, *library, audio, queue, log, random});
    }

    // Three bytes are no playable sound, but nothing is decoded here: the file only has to exist,
    // and its path decides whether the audio refuses it.
    std::string custom(const std::string& name) {
        return temp.write("home/.local/share/Bellwick/CustomSounds/" + name, "ID3").string();
    }
    // A fallback may draw any of these, so the tests check that the pick is among them and do not
    // expect a certain file.
    std::vector<std::string> usbDefaults() const {
        return defaultSoundPaths(store->files(), store->resources(), "usb_plug");
    }

    RecordingAudio audio;
    RandomIndex random = systemRandomIndex();
    std::unique_ptr<SoundPlayer> player;
};

TEST_F(SoundPlayerTest, OneGlobalCooldownOpenedOnlyBySoundsThatStarted) {
    struct Step {
        double at;
        bool muted;
        bool plays;
    };
    // Time in seconds, muted, expected to play. The sound at 0 holds back 1 and 2.9, and at
    // exactly 3 the cooldown is over. The muted request at 3.5 must open none: it would last until
    // 6.5 and hold back the one at 6.0.
    const Step steps[] = {{0, false, true},   {1, false, false},  {2.9, false, false},
                          {3, false, true},   {3.5, true, false}, {5.9, false, false},
                          {6.0, false, true}, {6.1, true, false}};
    store->cooldownSeconds = 3.0;
    auto a = custom("a.mp3");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        // The steps give times from the start, so only the difference is advanced: from 1 to 2.9
        // it is 1.9 seconds.
        queue.advance(seconds(step.at) - queue.elapsed());
        store->globalMute = step.muted;
        // The tenths of the time choose the trigger below: 2.9 gives 29, which is odd, so the USB
        // trigger asks while the cooldown opened by the CPU trigger at 0 still runs.
        auto before = audio.plays.size();
        // Different triggers share the one cooldown.
        if (static_cast<int>(step.at * 10) % 2)
            player->playSingle("USB", "usb_plug", a);
        else
            player->playShuffle("CPU", "cpu_throttle", {a});
        EXPECT_EQ(audio.plays.size() - before, step.plays ? 1u : 0u);
    }
}

TEST_F(SoundPlayerTest, WithoutCooldownEveryRequestPlaysAndCutsThePreviousOff) {
    auto a = custom("a.mp3"), b = custom("b.mp3");
    player->playSingle("USB", "usb_plug", a);
    player->playSingle("USB", "usb_plug", b);
    player->playSingle("USB", "usb_plug", a);
    ASSERT_EQ(audio.playedPaths(), (std::vector<std::string>{a, b, a}));
    EXPECT_TRUE(audio.plays[0]->stopped);
    EXPECT_TRUE(audio.plays[1]->stopped);
    EXPECT_FALSE(audio.plays[2]->stopped);
    // The stored volume is limited to the range 0 to 1 on its way to the audio: 0.25 passes
    // unchanged, 1e300 becomes 1 and -2 becomes 0. 1e300 does not fit in a float, so the limit has
    // to come before the conversion.
    for (auto [stored, handed] : {std::pair{0.25, 0.25f}, {1e300, 1.0f}, {-2.0, 0.0f}}) {
        store->globalVolume = stored;
        player->playSingle("USB", "usb_plug", b);
        EXPECT_FLOAT_EQ(audio.last()->request.volume, handed) << stored;
    }
}

// The words go with the one sound they were asked for: one request, one cooldown.
TEST_F(SoundPlayerTest, SpokenWordsBelongToTheNextSoundAlone) {
    // The second half needs a request that is held back; without a cooldown it would play and use
    // its words.
    store->cooldownSeconds = 3.0;
    auto a = custom("a.mp3");
    player->speakAfterNextSound("bellwick");
    player->playShuffle("Claude Code", "claude_done", {a});
    ASSERT_EQ(audio.plays.size(), 1u);
    EXPECT_EQ(audio.last()->request.spokenLine, "bellwick");

    // Held by the cooldown: the words are used up with it, and the next sound has none.
    player->speakAfterNextSound("web app");
    player->playSingle("Claude Code", "claude_done", a);
    EXPECT_EQ(audio.plays.size(), 1u);
    queue.advanceSeconds(3);
    player->playSingle("USB", "usb_plug", a);
    ASSERT_EQ(audio.plays.size(), 2u);
    EXPECT_EQ(audio.last()->request.spokenLine, "");
}

TEST_F(SoundPlayerTest, SinglePlayWithoutAUsableFilePlaysADefaultOfTheKey) {
    auto gone = custom("gone.mp3");
    fs::remove(gone);
    // An empty path, no path, and a path whose file has been removed all count as no choice.
    const std::optional<std::string> paths[] = {std::string(), std::nullopt, gone};
    for (const auto& path : paths) {
        player->playSingle("USB", "usb_plug", path);
        ASSERT_TRUE(audio.last());
        auto defaults = usbDefaults();
        EXPECT_NE(std::find(defaults.begin(), defaults.end(), audio.last()->request.file.string()),
                  defaults.end());
    }
    EXPECT_EQ(audio.plays.size(), 3u);
    // Falling back to a default is normal and leaves no line in the log.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SoundPlayerTest, ShuffleNeverRepeatsThePreviousPickWhenItCanAvoidIt) {
    const std::vector<std::string> abc = {custom("a.mp3"), custom("b.mp3"), custom("c.mp3")};
    for (int i = 0; i < 60; ++i) player->playShuffle("USB", "usb_plug", abc);
    auto played = audio.playedPaths();
    ASSERT_EQ(played.size(), 60u);
    for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << i;
    // Sixty draws make it practically certain that each of the three files comes up at least once.
    for (auto& path : abc) EXPECT_NE(std::find(played.begin(), played.end(), path), played.end());

    audio.plays.clear();
    const auto& a = abc[0];
    // One file, and the same file listed twice: there is no other pick, so the repeat is allowed
    // and all six requests play. Avoiding repeats must neither silence such a list nor search it
    // without end.
    for (const auto& list : {std::vector<std::string>{a}, std::vector<std::string>{a, a}})
        for (int i = 0; i < 3; ++i) player->playShuffle("Wi-Fi", "wifi_connect", list);
    EXPECT_EQ(audio.playedPaths(), std::vector<std::string>(6, a));
}

TEST_F(SoundPlayerTest, ShuffleRemembersOnlyPicksThatWereHeard) {
    // Always the first candidate, which makes the memory visible: a comes up unless it was the
    // last one heard, and then b does.
    random = [](std::size_t) { return std::size_t{0}; };
    player = std::make_unique<SoundPlayer>(
        SoundPlayerPorts{*store, *library, audio, queue, log, random});
    auto a = custom("a.mp3"), b = custom("b.mp3");
    store->globalMute = true;
    player->playShuffle("USB", "usb_plug", {a, b});
    store->globalMute = false;
    player->playShuffle("USB", "usb_plug", {a, b});
    EXPECT_EQ(audio.playedPaths(), std::vector<std::string>{a}) << "the muted pick was never heard";

    // The cooldown counts from the sound that has just started, so the new length already holds
    // back the next request. Had that request's pick of b been remembered, the one after it would
    // play a instead of b.
    store->cooldownSeconds = 3.0;
    player->playShuffle("USB", "usb_plug", {a, b});  // inside the cooldown: not heard
    queue.advanceSeconds(3.0);
    player->playShuffle("USB", "usb_plug", {a, b});
    EXPECT_EQ(audio.playedPaths(), (std::vector<std::string>{a, b}));

    // b was heard last, so a is drawn and refused. If the refused pick were remembered, the next
    // draw would avoid a and play b again.
    audio.refused.insert(a);
    queue.advanceSeconds(3.0);
    player->playShuffle("USB", "usb_plug", {a, b});  // a refuses to start
    audio.refused.clear();
    queue.advanceSeconds(3.0);
    player->playShuffle("USB", "usb_plug", {a, b});
    EXPECT_EQ(audio.playedPaths(), (std::vector<std::string>{a, b, a}))
        << "b is still the last sound heard";

    // Keys keep their own memory.
    queue.advanceSeconds(3.0);
    player->playShuffle("CPU", "cpu_throttle", {a, b});
    // USB heard a last, yet a comes up here too, so the memory of one key does not steer another.
    EXPECT_EQ(audio.playedPaths().back(), a);
}

TEST_F(SoundPlayerTest, ShuffleOfMissingFilesPlaysADefault) {
    // A missing file, an empty path and a name never written: none is usable, and the whole list
    // leads to one default, not one for each entry.
    player->playShuffle("USB", "usb_plug", {"/nowhere/x.mp3", "", (temp / "gone.wav").string()});
    ASSERT_EQ(audio.plays.size(), 1u);
    auto defaults = usbDefaults();
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), audio.playedPaths()[0]), defaults.end());
}

TEST_F(SoundPlayerTest, ShuffleFollowsAMovedBuiltInToItsNewPlace) {
    auto moved = "/old/copy/share/Sounds/Meme/Bruh.mp3";
    // Nothing exists at the stored path; the built-in is found again by the end of it,
    // Meme/Bruh.mp3.
    player->playShuffle("USB", "usb_plug", {moved});
    EXPECT_EQ(audio.playedPaths(), std::vector<std::string>{builtIn("Meme/Bruh.mp3")});
}

TEST_F(SoundPlayerTest, NoUsableSoundAtAllIsLoggedAndNothingPlays) {
    for (auto& path : usbDefaults()) {
        // A built-in is removed under its category, which the path alone does not give, so the
        // categories are searched for it.
        for (auto& [category, urls] : library->bundledSounds())
            for (auto& url : urls)
                if (url.string() == path) library->removeBuiltInSound(category, url);
    }
    player->playSingle("USB", "usb_plug", std::nullopt);
    // An empty list and a key without defaults leave nothing to fall back on.
    player->playShuffle("Battery", "not_a_key", {});
    EXPECT_TRUE(audio.plays.empty());
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Bellwick: No sound file found for USB/usb_plug",
                                        "Bellwick: No sound file found for Battery/not_a_key"}));
}

TEST_F(SoundPlayerTest, AFileThatCannotBeOpenedIsLoggedAndTheCurrentSoundGoesOn) {
    store->cooldownSeconds = 5.0;
    auto good = custom("good.mp3"), bad = custom("bad.mp3"), late = custom("late.mp3");
    // Two kinds of failure: a refused file does not start at all, while the other is accepted and
    // fails only when failLater is called.
    audio.refused.insert(bad);
    audio.failsLater.insert(late);

    player->playSingle("USB", "usb_plug", good);
    auto current = audio.last();
    // Past the five seconds of the good sound, so that the cooldown does not hold back the bad
    // file before it is tried.
    queue.advanceSeconds(6);
    player->playSingle("USB", "usb_plug", bad);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Bellwick: Failed to create player for " + bad});
    EXPECT_FALSE(current->stopped);

    // The refused file opened no cooldown, so this one plays.
    player->playSingle("USB", "usb_plug", late);
    auto undecodable = audio.last();
    // A new playback shows that the request got through and was not held back.
    ASSERT_NE(undecodable, current);
    audio.failLater(undecodable);
    EXPECT_EQ(log.lines.back(), "Bellwick: Failed to create player for " + late);
    // The earlier sound must survive a failure that arrives late, so it may not be stopped as soon
    // as its successor is accepted.
    EXPECT_FALSE(current->stopped);
    EXPECT_TRUE(player->isPlaying());

    // As if it never started: the cooldown of the good sound has passed.
    player->playSingle("USB", "usb_plug", good);
    // No time has passed since the late file was accepted. Had its cooldown stayed open, this
    // request would have been held back for five more seconds.
    EXPECT_EQ(audio.playedPaths().back(), good);
    EXPECT_TRUE(current->stopped);
}

TEST_F(SoundPlayerTest, APreviewPlaysWhileMutedAndLeavesTheCooldownAlone) {
    store->globalMute = true;
    store->cooldownSeconds = 10.0;
    PreviewPlayer preview(audio);
    int changes = 0;
    auto watch = preview.subscribeToChanges([&] { ++changes; });
    auto a = custom("a.mp3");
    preview.play(a, 0.4f);
    ASSERT_EQ(audio.plays.size(), 1u);
    EXPECT_FLOAT_EQ(audio.last()->request.volume, 0.4f);
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_EQ(preview.playingFile(), a);
    auto first = audio.last();

    // Only the mute is lifted. The ten-second cooldown stays set, so the next play proves that the
    // preview did not open it.
    store->globalMute = false;
    player->playSingle("USB", "usb_plug", a);
    EXPECT_EQ(audio.plays.size(), 2u) << "a preview opens no cooldown";
    EXPECT_FALSE(first->stopped) << "previews and trigger sounds are independent";
    EXPECT_FALSE(audio.last()->request.replaces);

    // A second preview does replace the first, even though trigger sounds leave it alone.
    preview.play(a, 0.4f);
    EXPECT_TRUE(first->stopped);
    audio.finish(audio.last());
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_TRUE(preview.playingFile().empty());
    // One change for each of the two starts and one for the end; the replacement is not told as a
    // separate stop.
    EXPECT_EQ(changes, 3);

    audio.refused.insert(a);
    preview.play(a, 1.0f);
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_TRUE(preview.playingFile().empty()) << "a file that would not start is not playing";
    EXPECT_EQ(log.lines.size(), 0u);
}

}  // namespace
}  // namespace bellwick::test
