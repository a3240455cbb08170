#include "sounds/SoundPlayer.h"
#include "sounds/SoundsFixture.h"
#include "support/RecordingAudio.h"

namespace bellwick::test {
namespace {

// What `journalctl --user -t bellwick -p debug` shows about a trigger's sound.
class SoundPlayerDebugLogTest : public SoundsFixture {
  protected:
    void SetUp() override {
        build();
        store->cooldownSeconds = 3.0;
        player = std::make_unique<SoundPlayer>(
            SoundPlayerPorts{*store, *library, audio, queue, log, systemRandomIndex()});
    }
    RecordingAudio audio;
    std::unique_ptr<SoundPlayer> player;
};

TEST_F(SoundPlayerDebugLogTest, EachRequestSaysWhichFileItPlayedOrWhyItPlayedNone) {
    const auto file = temp.write("home/.local/share/Bellwick/CustomSounds/a.mp3", "ID3").string();
    player->playSingle("USB device plugged in", "usb_plug", file);
    // No time has passed since the first sound, so the 3 s cooldown blocks this request although
    // it comes from another trigger.
    player->playSingle("USB device unplugged", "usb_unplug", file);
    store->globalMute = true;
    // Five seconds exceed the cooldown, which leaves the mute as the only reason for the next
    // refusal.
    queue.advance(seconds(5));
    player->playShuffle("Wi-Fi connected", "wifi_connect", {file});
    store->globalMute = false;
    // This plays without any further wait, because the muted request opened no cooldown.
    player->playShuffle("Wi-Fi connected", "wifi_connect", {file});
    EXPECT_EQ(log.debugLines, (std::vector<std::string>{
                                  "Bellwick: sound for USB device plugged in: " + file,
                                  "Bellwick: sound for USB device unplugged not played: within "
                                  "the cooldown",
                                  "Bellwick: sound for Wi-Fi connected not played: muted",
                                  "Bellwick: sound for Wi-Fi connected: " + file,
                              }));
    EXPECT_EQ(audio.plays.size(), 2u);
    EXPECT_TRUE(log.lines.empty()) << "nothing at the usual priority";

    // The cooldown has to pass again first, or the request would be turned away before the audio
    // could refuse it.
    audio.refused.insert(file);
    queue.advance(seconds(5));
    player->playSingle("CPU", "cpu_throttle", file);
    EXPECT_EQ(log.debugLines.size(), 4u) << "a sound that did not start is a failure line only";
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace bellwick::test
