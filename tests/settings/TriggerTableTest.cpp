/*
 * Pins the trigger table, which ties each sound trigger to its settings in the store. The first
 * test looks for duplicates within the table. The second compares it row by row with a written-out
 * list, applying the table's member pointers to a live store and reading the key of the setting
 * they lead to. A row that points at the wrong member is therefore caught even when its own text
 * fields are right.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "StoreFixture.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

TEST(TriggerTable, HasTwentySevenRowsWithDistinctKeysAndSettings) {
    auto rows = triggerTable();
    // An assertion rather than an expectation, so a table of the wrong size ends the test before
    // the rows are compared.
    ASSERT_EQ(rows.size(), 27u);
    std::set<std::string_view> keys;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        keys.insert(rows[i].defaultSoundKey);
        // Pointers to members can be compared for equality but have no ordering, so they cannot go
        // into a std::set like the keys. Each row is checked against those before it instead, 351
        // pairs for 27 rows.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(rows[i].paths, rows[j].paths);
    }
    // A set drops duplicates, so two rows sharing a key would leave fewer than 27 entries.
    EXPECT_EQ(keys.size(), 27u);
    EXPECT_EQ(trigger("cpu_throttle").ownSwitch, nullptr);
    EXPECT_EQ(trigger("usb_plug").category, "USB");
}

// These names are what older versions stored and what the player logs; a slip in one of them
// silently loses a user's sound.
struct Row {
    // The fields share one type, so two values swapped in the list below still compile and show up
    // only as a failed comparison. An empty own stands for a trigger without a switch of its own.
    std::string_view key, category, group, own, mode, paths, legacy;
};

TEST(TriggerTable, RowsCarryTheStoredKeysAndLabels) {
    // Order matters: row i of the table is compared with entry i here, so a new trigger goes in at
    // the same position in both.
    const Row expected[] = {
        {"charger_plug", "Battery", "batteryEnabled", "chargerPlugSoundEnabled",
         "chargerPlugSoundMode", "chargerPlugSoundPaths", "chargerPlugSoundPath"},
        {"charger_unplug", "Battery", "batteryEnabled", "chargerUnplugSoundEnabled",
         "chargerUnplugSoundMode", "chargerUnplugSoundPaths", "chargerUnplugSoundPath"},
        {"fully_charged", "Battery", "batteryEnabled", "fullyChargedSoundEnabled",
         "fullyChargedSoundMode", "fullyChargedSoundPaths", "fullyChargedSoundPath"},
        {"cpu_throttle", "CPU", "cpuEnabled", "", "cpuSoundMode", "cpuSoundPaths", "cpuSoundPath"},
        {"wifi_connect", "WiFi", "wifiEnabled", "wifiConnectSoundEnabled", "wifiConnectSoundMode",
         "wifiConnectSoundPaths", "wifiConnectSoundPath"},
        {"wifi_drop", "WiFi", "wifiEnabled", "wifiDisconnectSoundEnabled",
         "wifiDisconnectSoundMode", "wifiDisconnectSoundPaths", "wifiDisconnectSoundPath"},
        {"wifi_spike", "WiFi", "wifiEnabled", "wifiLatencySoundEnabled", "wifiLatencySoundMode",
         "wifiLatencySoundPaths", "wifiLatencySoundPath"},
        {"usb_plug", "USB", "usbEnabled", "usbPlugSoundEnabled", "usbPlugSoundMode",
         "usbPlugSoundPaths", "usbPlugSoundPath"},
        {"usb_unplug", "USB", "usbEnabled", "usbUnplugSoundEnabled", "usbUnplugSoundMode",
         "usbUnplugSoundPaths", "usbUnplugSoundPath"},
        {"claude_needs_you", "Claude", "claudeAgentEnabled", "claudeNeedsYouSoundEnabled",
         "claudeNeedsYouSoundMode", "claudeNeedsYouSoundPaths", "claudeNeedsYouSoundPath"},
        {"claude_done", "Claude", "claudeAgentEnabled", "claudeDoneSoundEnabled",
         "claudeDoneSoundMode", "claudeDoneSoundPaths", "claudeDoneSoundPath"},
        {"codex_needs_you", "Codex", "codexAgentEnabled", "codexNeedsYouSoundEnabled",
         "codexNeedsYouSoundMode", "codexNeedsYouSoundPaths", "codexNeedsYouSoundPath"},
        {"codex_done", "Codex", "codexAgentEnabled", "codexDoneSoundEnabled", "codexDoneSoundMode",
         "codexDoneSoundPaths", "codexDoneSoundPath"},
        {"gemini_needs_you", "Gemini", "geminiAgentEnabled", "geminiNeedsYouSoundEnabled",
         "geminiNeedsYouSoundMode", "geminiNeedsYouSoundPaths", ""},
        {"gemini_done", "Gemini", "geminiAgentEnabled", "geminiDoneSoundEnabled",
         "geminiDoneSoundMode", "geminiDoneSoundPaths", ""},
        {"qwen_needs_you", "Qwen", "qwenAgentEnabled", "qwenNeedsYouSoundEnabled",
         "qwenNeedsYouSoundMode", "qwenNeedsYouSoundPaths", ""},
        {"qwen_done", "Qwen", "qwenAgentEnabled", "qwenDoneSoundEnabled", "qwenDoneSoundMode",
         "qwenDoneSoundPaths", ""},
        {"copilot_needs_you", "Copilot", "copilotAgentEnabled", "copilotNeedsYouSoundEnabled",
         "copilotNeedsYouSoundMode", "copilotNeedsYouSoundPaths", ""},
        {"copilot_done", "Copilot", "copilotAgentEnabled", "copilotDoneSoundEnabled",
         "copilotDoneSoundMode", "copilotDoneSoundPaths", ""},
        {"opencode_needs_you", "OpenCode", "opencodeAgentEnabled", "opencodeNeedsYouSoundEnabled",
         "opencodeNeedsYouSoundMode", "opencodeNeedsYouSoundPaths", ""},
        {"opencode_done", "OpenCode", "opencodeAgentEnabled", "opencodeDoneSoundEnabled",
         "opencodeDoneSoundMode", "opencodeDoneSoundPaths", ""},
        {"droid_needs_you", "Droid", "droidAgentEnabled", "droidNeedsYouSoundEnabled",
         "droidNeedsYouSoundMode", "droidNeedsYouSoundPaths", ""},
        {"droid_done", "Droid", "droidAgentEnabled", "droidDoneSoundEnabled", "droidDoneSoundMode",
         "droidDoneSoundPaths", ""},
        {"kilo_needs_you", "Kilo", "kiloAgentEnabled", "kiloNeedsYouSoundEnabled",
         "kiloNeedsYouSoundMode", "kiloNeedsYouSoundPaths", ""},
        {"kilo_done", "Kilo", "kiloAgentEnabled", "kiloDoneSoundEnabled", "kiloDoneSoundMode",
         "kiloDoneSoundPaths", ""},
        // pi and Cline CLI have no "needs you" event, so no settings for one.
        {"pi_done", "pi", "piAgentEnabled", "piDoneSoundEnabled", "piDoneSoundMode",
         "piDoneSoundPaths", ""},
        {"cline_done", "Cline", "clineAgentEnabled", "clineDoneSoundEnabled", "clineDoneSoundMode",
         "clineDoneSoundPaths", ""},
    };
    test::StoreFixture fixture;
    // The reference stays valid for the whole test because make() is not called again and the
    // fixture lives to the end.
    const auto& store = fixture.make();
    auto rows = triggerTable();
    // The loop indexes expected by the table's size, so a longer table would read past the end of
    // the array if the test went on.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const auto& want = expected[i];
        // The expectations below are the same for each row; the trace adds the trigger's key to a
        // failure message so the row can be told.
        SCOPED_TRACE(want.key);
        EXPECT_EQ(row.defaultSoundKey, want.key);
        EXPECT_EQ(row.category, want.category);
        // The member pointer picks the setting out of the store, and key() gives the name it is
        // stored under. For charger_plug that must be batteryEnabled, the switch shared by the
        // Battery rows.
        EXPECT_EQ((store.*row.groupSwitch).key(), want.group);
        // A null switch cannot be applied to the store, so it is turned into the empty text that
        // cpu_throttle has in the list.
        EXPECT_EQ(row.ownSwitch ? (store.*row.ownSwitch).key() : "", want.own);
        EXPECT_EQ((store.*row.mode).key(), want.mode);
        EXPECT_EQ((store.*row.paths).key(), want.paths);
        EXPECT_EQ(row.legacyPathKey, want.legacy);
    }
}

}  // namespace
}  // namespace bellwick
