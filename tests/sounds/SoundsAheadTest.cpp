/*
 * Checks that the player readies the sound a trigger will play before it fires, and that the
 * trigger then plays that same sound. The tests write settings into the store, let the player
 * prepare, and compare the newest list in audio.prepared with the newest entry of
 * audio.playedPaths(). The first two call prepareAhead themselves; the last leaves that to a
 * SoundsAhead and moves virtual time.
 */
#include "sounds/SoundsAhead.h"

#include <algorithm>
#include <functional>

#include "settings/TriggerTable.h"
#include "sounds/SoundPlayer.h"
#include "sounds/SoundsFixture.h"
#include "support/RecordingAudio.h"

namespace bellwick::test {
namespace {

class SoundsAheadTest : public SoundsFixture {
  protected:
    void SetUp() override {
        // Has to come first: allOff writes to the store, and the player is handed both the store
        // and the library that build makes.
        build();
        // The tests fire triggers back to back with virtual time standing still, so a cooldown
        // would hold the second one.
        store->cooldownSeconds = 0.0;
        allOff();
        player = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{*store, *library, audio, queue, log, systemRandomIndex()});
    }

    // Turns the groups off but USB's own plug and unplug switches on. A case that sets usbEnabled
    // therefore gets both triggers unless it switches one off itself.
    void allOff() {
        store->globalMute = false;
        store->batteryEnabled = false;
        store->cpuEnabled = false;
        store->wifiEnabled = false;
        store->usbEnabled = false;
        store->usbPlugSoundEnabled = true;
        store->usbUnplugSoundEnabled = true;
    }

    std::string custom(const std::string& name) {
        return temp.write("home/.local/share/Bellwick/CustomSounds/" + name, "ID3").string();
    }
    // An empty result means that nothing was prepared yet or that the last list was empty. The
    // tests read both as no sound being ready.
    std::vector<std::string> lastPrepared() const {
        return audio.prepared.empty() ? std::vector<std::string>{} : audio.prepared.back();
    }
    bool isDefault(const std::string& key, const std::string& path) const {
        auto defaults = defaultSoundPaths(store->files(), store->resources(), key);
        return std::find(defaults.begin(), defaults.end(), path) != defaults.end();
    }

    // Declared before the player, so it is destroyed after it and the player's audio stays valid
    // to the end.
    RecordingAudio audio;
    std::unique_ptr<SoundPlayer> player;
};

TEST_F(SoundsAheadTest, AShufflePlaysExactlyTheSoundPreparedForItAndPreparesTheNext) {
    const std::vector<std::string> abc = {custom("a.mp3"), custom("b.mp3"), custom("c.mp3")};
    store->usbEnabled = true;
    // With unplugging off, usb_plug is the one trigger left that can play, which is why exactly
    // one prepared path is expected below.
    store->usbUnplugSoundEnabled = false;
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = abc;
    player->prepareAhead();
    // The picks are random, so a player that ignored its prepared pick could match it by luck in
    // one round, but hardly in thirty.
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // Copied before the play, because playing prepares the next pick and so changes what
        // lastPrepared returns.
        auto prepared = lastPrepared();
        ASSERT_EQ(prepared.size(), 1u);
        player->playShuffle("USB", "usb_plug", abc);
        ASSERT_EQ(audio.playedPaths().back(), prepared.front());
        ASSERT_NE(lastPrepared(), prepared) << "the next pick repeats the sound just played";
    }
    // A list changed under it: the prepared pick is no longer one of them, a fresh one plays.
    auto stale = lastPrepared().front();
    // Two of the three paths remain. Which one plays is left to chance, so the test rules out just
    // the stale one.
    std::vector<std::string> others;
    for (auto& path : abc)
        if (path != stale) others.push_back(path);
    player->playShuffle("USB", "usb_plug", others);
    EXPECT_NE(audio.playedPaths().back(), stale);
}

TEST_F(SoundsAheadTest, OnlyTheTriggersThatCanPlayArePrepared) {
    auto a = custom("a.mp3");
    auto gone = custom("gone.mp3");
    // The path stays in the variable while its file is gone, which gives the cases a setting that
    // points at nothing on disk.
    std::filesystem::remove(gone);
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<bool(const std::vector<std::string>&)> expected;
    };
    auto none = [](const std::vector<std::string>& p) { return p.empty(); };
    // Only USB plugged in is on, in single mode with these paths.
    auto usbPlugSingle = [&](const PathList& paths) {
        // The paths are captured by value because the parameter no longer exists when the loop
        // runs the returned function.
        return [&, paths] {
            store->usbEnabled = true;
            store->usbUnplugSoundEnabled = false;
            store->usbPlugSoundMode = SoundSelectionMode::single;
            store->usbPlugSoundPaths = paths;
        };
    };
    const Case cases[] = {
        {"every group off", [] {}, none},
        {"a group without its own switch", [&] { store->cpuEnabled = true; },
         [&](auto& p) {
             // One exact path can be expected here because the fixture's tree holds a single CPU
             // sound.
             return p == std::vector<std::string>{builtIn("Thick Australian/CPU 1.mp3")};
         }},
        {"muted",
         [&] {
             store->cpuEnabled = true;
             store->globalMute = true;
         },
         none},
        {"own switches off",
         [&] {
             store->usbEnabled = true;
             store->usbPlugSoundEnabled = false;
             store->usbUnplugSoundEnabled = false;
         },
         none},
        {"single mode plays its first path", usbPlugSingle({a, gone}),
         [&](auto& p) { return p == std::vector<std::string>{a}; }},
        {"single mode without a usable path plays a default", usbPlugSingle({gone}),
         [&](auto& p) { return p.size() == 1 && isDefault("usb_plug", p.front()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        allOff();
        // The audio lives through all the cases. Without this, a case that prepares nothing would
        // be judged by the list of the case before it.
        audio.prepared.clear();
        // A new player carries over no pick prepared under the previous case's settings.
        player = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{*store, *library, audio, queue, log, systemRandomIndex()});
        c.setUp();
        player->prepareAhead();
        EXPECT_TRUE(c.expected(lastPrepared())) << ::testing::PrintToString(lastPrepared());
        // Where something was prepared, the trigger is fired as well and must play that path. The
        // trigger is told from the path: one containing CPU came from the cpu_throttle case, and
        // the others belong to usb_plug.
        if (!store->globalMute() && !lastPrepared().empty()) {
            auto prepared = lastPrepared();
            playTrigger(*player, *store,
                        trigger(prepared.front().find("CPU") != std::string::npos ? "cpu_throttle"
                                                                                  : "usb_plug"));
            EXPECT_EQ(audio.playedPaths().back(), prepared.front());
        }
    }
}

TEST_F(SoundsAheadTest, PreparesAMomentAfterTheStartAndAfterTheLastChange) {
    auto a = custom("a.mp3"), b = custom("b.mp3");
    store->usbEnabled = true;
    store->usbUnplugSoundEnabled = false;
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = PathList{a};
    SoundsAhead ahead(*store, *player, queue);
    // The two steps bracket a delay of one second: nothing is prepared at 0.9 s, and one list is
    // there at 1.1 s.
    queue.advanceSeconds(0.9);
    EXPECT_TRUE(audio.prepared.empty());
    queue.advanceSeconds(0.2);
    EXPECT_EQ(audio.prepared, (std::vector<std::vector<std::string>>{{a}}));

    // The changes fall at 1.1, 1.6 and 2.1 s. A delay counted from the first of them would have
    // added a second list by 3.0 s; counted from the last, it adds one between 3.0 and 3.2 s,
    // holding the final path b.
    store->usbPlugSoundPaths = PathList{b};
    queue.advanceSeconds(0.5);
    store->usbPlugSoundPaths = PathList{a};
    queue.advanceSeconds(0.5);
    store->usbPlugSoundPaths = PathList{b};
    queue.advanceSeconds(0.9);
    EXPECT_EQ(audio.prepared.size(), 1u) << "prepared while settings were still changing";
    queue.advanceSeconds(0.2);
    EXPECT_EQ(audio.prepared, (std::vector<std::vector<std::string>>{{a}, {b}}));
}

}  // namespace
}  // namespace bellwick::test
