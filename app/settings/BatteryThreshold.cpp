/*
 * Converts battery thresholds to JSON text and back. Encoding builds an ordered object in toJson()
 * and prints it through dump(); decoding goes through parse() and then fromJson(), which checks
 * the type of each field it reads and gives nothing on the first mismatch. Bad input is reported
 * by an empty optional and not by an exception. fromJson() also accepts an older shape with a
 * single customSoundPath, while toJson() writes just the list.
 */
#include "settings/BatteryThreshold.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace bellwick {
namespace {

using nlohmann::json;

// Optional keys holding null read as missing, as they always have.
const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::vector<std::string>> stringArray(const json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_string()) return std::nullopt;
        out.push_back(element.get<std::string>());
    }
    return out;
}

std::optional<std::int64_t> integer(const json& value) {
    // The parser stores non-negative integers as unsigned, so they are tested first and refused
    // above the int64 maximum instead of wrapping negative. Floating-point numbers are refused
    // even when whole: 50 passes, 50.0 does not.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<BatteryThreshold> fromJson(const json& object) {
    if (!object.is_object()) return std::nullopt;
    BatteryThreshold t;

    // Without an id the random one from the default initializer stays, so decoding the same text
    // twice then gives records that differ.
    if (const auto* id = member(object, "id")) {
        if (!id->is_string()) return std::nullopt;
        auto parsed = Uuid::parse(id->get_ref<const std::string&>());
        if (!parsed) return std::nullopt;
        t.id = *parsed;
    }

    // Required, unlike the id: a missing key fails here, and a null fails in integer().
    auto percentage = object.find("percentage");
    if (percentage == object.end()) return std::nullopt;
    auto level = integer(*percentage);
    if (!level) return std::nullopt;
    t.percentage = *level;

    auto enabled = object.find("enabled");
    if (enabled == object.end() || !enabled->is_boolean()) return std::nullopt;
    t.enabled = enabled->get<bool>();

    // When this key is present the older single path is ignored, even if the list is empty.
    if (const auto* paths = member(object, "customSoundPaths")) {
        auto list = stringArray(*paths);
        if (!list) return std::nullopt;
        t.customSoundPaths = std::move(*list);
        if (const auto* mode = member(object, "customSoundMode")) {
            if (!mode->is_string()) return std::nullopt;
            auto parsed = soundSelectionMode(mode->get_ref<const std::string&>());
            if (!parsed) return std::nullopt;
            t.customSoundMode = *parsed;
        } else {
            // Lists stored without a mode get one derived from how many paths they hold.
            t.customSoundMode = modeForPathCount(t.customSoundPaths.size());
        }
    } else {
        if (const auto* legacy = member(object, "customSoundPath")) {
            if (!legacy->is_string()) return std::nullopt;
            const auto& path = legacy->get_ref<const std::string&>();
            // An empty string means no custom sound, so it must not become a list with one empty
            // path.
            if (!path.empty()) t.customSoundPaths = {path};
        }
        // The older shape has one path at most, so a customSoundMode beside it is not looked at.
        t.customSoundMode = SoundSelectionMode::single;
    }
    return t;
}

nlohmann::ordered_json toJson(const BatteryThreshold& t) {
    nlohmann::ordered_json object;
    // ordered_json keeps the order of insertion, so the order of these lines is the key order in
    // the text.
    object["id"] = t.id.string();
    object["percentage"] = t.percentage;
    object["enabled"] = t.enabled;
    object["customSoundPaths"] = t.customSoundPaths;
    object["customSoundMode"] = std::string(rawValue(t.customSoundMode));
    return object;
}

std::string dump(const nlohmann::ordered_json& value) {
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& e) {
        // Translated so that callers can catch a standard exception without knowing the JSON
        // library.
        throw std::invalid_argument(e.what());
    }
}

// The false turns parse exceptions off; malformed text gives a discarded value, which the callers
// have to test for.
json parse(std::string_view text) { return json::parse(text, nullptr, false); }

}  // namespace

std::string BatteryThreshold::defaultSoundKey() const {
    return "battery_" + std::to_string(percentage);
}

std::string encodeBatteryThresholds(const std::vector<BatteryThreshold>& thresholds) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& t : thresholds) array.push_back(toJson(t));
    return dump(array);
}

std::optional<std::vector<BatteryThreshold>> decodeBatteryThresholds(std::string_view text) {
    auto value = parse(text);
    // A discarded value is not an array either, so this covers malformed text as well.
    if (!value.is_array()) return std::nullopt;
    std::vector<BatteryThreshold> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        auto t = fromJson(element);
        if (!t) return std::nullopt;
        out.push_back(std::move(*t));
    }
    return out;
}

std::string encodeBatteryThreshold(const BatteryThreshold& threshold) {
    return dump(toJson(threshold));
}

std::optional<BatteryThreshold> decodeBatteryThreshold(std::string_view text) {
    auto value = parse(text);
    if (value.is_discarded()) return std::nullopt;
    return fromJson(value);
}

}  // namespace bellwick
