/*
 * Maps a default sound key to the names its voice files start with, and to its fixed extra sounds.
 * Battery keys are worked out from the number they carry, other keys are looked up in a table, and
 * an unknown key gives an empty result. The returned views and spans point at constants that live
 * as long as the program, so callers may keep them.
 */
#include "settings/DefaultSoundNames.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace bellwick {
namespace {

struct NamesRow {
    std::string_view key;
    std::vector<std::string_view> names;
};

// Built on the first call, since the rows hold vectors, and kept until the program ends, so the
// returned reference stays valid.
const std::array<NamesRow, 27>& namesTable() {
    static const std::array<NamesRow, 27> rows{{
        {"charger_plug", {"Charger In"}},
        {"charger_unplug", {"Charger Off"}},
        {"fully_charged", {"Battery Full"}},
        {"cpu_throttle", {"CPU"}},
        {"wifi_connect", {"Wifi On"}},
        {"wifi_drop", {"Wifi Off"}},
        {"wifi_spike", {"Wifi Off"}},
        {"usb_plug", {"USB In"}},
        {"usb_unplug", {"Charger Off", "USB Out"}},
        {"claude_needs_you", {"Agent Needs You"}},
        {"codex_needs_you", {"Agent Needs You"}},
        {"claude_done", {"Agent Done"}},
        {"codex_done", {"Agent Done"}},
        {"gemini_needs_you", {"Agent Needs You"}},
        {"gemini_done", {"Agent Done"}},
        {"qwen_needs_you", {"Agent Needs You"}},
        {"qwen_done", {"Agent Done"}},
        {"copilot_needs_you", {"Agent Needs You"}},
        {"copilot_done", {"Agent Done"}},
        {"opencode_needs_you", {"Agent Needs You"}},
        {"opencode_done", {"Agent Done"}},
        {"droid_needs_you", {"Agent Needs You"}},
        {"droid_done", {"Agent Done"}},
        {"kilo_needs_you", {"Agent Needs You"}},
        {"kilo_done", {"Agent Done"}},
        {"pi_done", {"Agent Done"}},
        {"cline_done", {"Agent Done"}},
    }};
    return rows;
}

constexpr std::array<ExtraSound, 3> chargerUnplugExtras{
    {{"Bruh", "mp3"}, {"Sad Violin", "mp3"}, {"Awkward Cricket", "mp3"}}};
constexpr std::array<ExtraSound, 3> usbPlugExtras{
    {{"Thud", "m4a"}, {"Rizz", "m4a"}, {"Air horn", "m4a"}}};
constexpr std::array<ExtraSound, 4> usbUnplugExtras{
    {{"Ahh", "mp3"}, {"Fah!", "m4a"}, {"Sad Violin", "mp3"}, {"Fart", "m4a"}}};

constexpr std::string_view batteryPrefix = "battery_";

// Optional sign, then digits, nothing else; out-of-range counts as no number.
std::optional<std::int64_t> parseLevel(std::string_view text) {
    // from_chars accepts a leading minus but no plus, so the plus is taken off by hand: "+20"
    // reads as 20. A second sign is refused here, because "+-5" would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars stops at the first character it cannot use and still reports success. Comparing
    // the end turns away "20%", where one character is left over.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string_view> defaultSoundNames(std::string_view key) {
    if (key.starts_with(batteryPrefix)) {
        // A battery key without a usable number, such as "battery_low", falls through to the
        // table, which has no such row, and so gets no names.
        if (auto level = parseLevel(key.substr(batteryPrefix.size()))) {
            // Level 50 gives "Battery 50%", 49 and 10 give "Battery Low", 9 and anything below,
            // negative numbers included, "Battery Very Low".
            if (*level >= 50) return {"Battery 50%"};
            if (*level < 10) return {"Battery Very Low"};
            return {"Battery Low"};
        }
    }
    for (const auto& row : namesTable())
        if (row.key == key) return row.names;
    return {};
}

std::span<const ExtraSound> extraSounds(std::string_view key) {
    if (key == "charger_unplug") return chargerUnplugExtras;
    if (key == "usb_plug") return usbPlugExtras;
    if (key == "usb_unplug") return usbUnplugExtras;
    return {};
}

}  // namespace bellwick
