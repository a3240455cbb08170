/*
 * Pins down the JSON form of battery thresholds: the exact text written, the defaults filled in on
 * reading, the handling of ids, the older record with a single path, and the input that is
 * refused. Single records and arrays have separate functions, and an array is decoded whole or not
 * at all. Decoding reports failure through an empty result, while encoding throws.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "settings/BatteryThreshold.h"

namespace bellwick {
namespace {

// Upper case, the form in which ids are written, so it can be compared with string() directly.
constexpr const char* someId = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";

// The comparison is on raw text, so key order and the absence of spaces count. The second path
// holds quotes to show that they are escaped.
TEST(BatteryThresholdJson, WritesFiveKeysCompactInOrder) {
    BatteryThreshold t{
        *Uuid::parse(someId), 20, false, {"/a/b.mp3", "/c \"d\".m4a"}, SoundSelectionMode::shuffle};
    EXPECT_EQ(
        encodeBatteryThreshold(t),
        std::string(R"({"id":")") + someId +
            R"(","percentage":20,"enabled":false,"customSoundPaths":["/a/b.mp3","/c \"d\".m4a"],"customSoundMode":"shuffle"})");
    // The second record keeps its default values, so the round trip covers those as well.
    const std::vector<BatteryThreshold> both{t, BatteryThreshold{}};
    auto back = decodeBatteryThresholds(encodeBatteryThresholds(both));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, both);
    EXPECT_EQ(encodeBatteryThresholds({}), "[]");
}

struct ReadCase {
    const char* json;
    std::vector<std::string> paths;
    SoundSelectionMode mode;
};

TEST(BatteryThresholdJson, ModeAndPathsFollowTheReadingRules) {
    using enum SoundSelectionMode;
    // With no mode given, two paths mean shuffle, and one or none means single. A given mode wins
    // over that count, even shuffle for one path. The older customSoundPath key yields single
    // whatever the mode says, so even a 7 there is ignored, and its empty string means no paths.
    // When both path keys are present, customSoundPaths wins.
    const std::vector<ReadCase> cases{
        {R"({"percentage":5,"enabled":true,"customSoundPaths":["/a","/b"]})",
         {"/a", "/b"},
         shuffle},
        {R"({"percentage":5,"enabled":true,"customSoundPaths":["/a"]})", {"/a"}, single},
        {R"({"percentage":5,"enabled":true,"customSoundPaths":[]})", {}, single},
        {R"({"percentage":5,"enabled":true,"customSoundPaths":["/a"],"customSoundMode":"shuffle"})",
         {"/a"},
         shuffle},
        {R"({"percentage":5,"enabled":true,"customSoundPaths":["/a","/b"],"customSoundMode":"single"})",
         {"/a", "/b"},
         single},
        {R"({"percentage":5,"enabled":true,"customSoundPath":""})", {}, single},
        {R"({"percentage":5,"enabled":true,"customSoundPath":"/old.mp3","customSoundMode":"shuffle"})",
         {"/old.mp3"},
         single},
        {R"({"percentage":5,"enabled":true,"customSoundPath":"/old","customSoundMode":7})",
         {"/old"},
         single},
        {R"({"percentage":5,"enabled":true})", {}, single},
        {R"({"percentage":5,"enabled":true,"customSoundPaths":["/new"],"customSoundPath":"/old"})",
         {"/new"},
         single},
    };
    for (const auto& c : cases) {
        auto t = decodeBatteryThreshold(c.json);
        // ASSERT ends the test here, since the next lines dereference the result.
        ASSERT_TRUE(t) << c.json;
        EXPECT_EQ(t->customSoundPaths, c.paths) << c.json;
        EXPECT_EQ(t->customSoundMode, c.mode) << c.json;
    }
}

TEST(BatteryThresholdJson, IdIsKeptOrFreshlyMade) {
    // The percentage is not limited to a range on reading: -3 comes back as -3.
    auto kept = decodeBatteryThreshold(std::string(R"({"id":")") + someId +
                                       R"(","percentage":-3,"enabled":false})");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id.string(), someId);
    EXPECT_EQ(kept->percentage, -3);
    EXPECT_FALSE(kept->enabled);
    // An id in lower case is accepted and comes back in upper case.
    auto lower = decodeBatteryThreshold(
        R"({"id":"0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9","percentage":1,"enabled":true})");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->id.string(), someId);
    // Two reads of the same text must give different ids, which rules out a fixed default.
    auto a = decodeBatteryThreshold(R"({"percentage":1,"enabled":true})");
    auto b = decodeBatteryThreshold(R"({"percentage":1,"enabled":true})");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->id, b->id);
}

TEST(BatteryThresholdJson, LegacyRecordIsWrittenInTheCurrentForm) {
    auto t =
        decodeBatteryThreshold(R"({"percentage":10,"enabled":true,"customSoundPath":"/x.mp3"})");
    ASSERT_TRUE(t);
    // Parsed again rather than compared as text, because here the keys matter and their order does
    // not.
    auto written = nlohmann::json::parse(encodeBatteryThreshold(*t));
    EXPECT_EQ(written["customSoundPaths"], nlohmann::json::array({"/x.mp3"}));
    EXPECT_EQ(written["customSoundMode"], "single");
    EXPECT_FALSE(written.contains("customSoundPath"));
}

TEST(BatteryThresholdJson, AnyBadRecordFailsTheWholeArray) {
    const std::string good = R"({"percentage":50,"enabled":true})";
    // Each entry is refused by itself as well as inside an array. 50.5 shows that fractions are
    // not rounded, and 18446744073709551615 is the largest unsigned 64-bit value, beyond any
    // signed 64-bit integer. Mode names are case-sensitive, and a mode of the wrong type is an
    // error next to customSoundPaths, though it is ignored next to the older key.
    const std::vector<std::string> bad{
        R"({"enabled":true})",
        R"({"percentage":50})",
        R"({"percentage":"50","enabled":true})",
        R"({"percentage":50.5,"enabled":true})",
        R"({"percentage":18446744073709551615,"enabled":true})",
        R"({"percentage":50,"enabled":1})",
        R"({"percentage":50,"enabled":null})",
        R"({"percentage":50,"enabled":true,"customSoundPaths":"/a"})",
        R"({"percentage":50,"enabled":true,"customSoundPaths":["/a",3]})",
        R"({"percentage":50,"enabled":true,"customSoundPaths":[],"customSoundMode":"Single"})",
        R"({"percentage":50,"enabled":true,"customSoundPaths":[],"customSoundMode":"random"})",
        R"({"percentage":50,"enabled":true,"customSoundPaths":[],"customSoundMode":1})",
        R"({"percentage":50,"enabled":true,"customSoundPath":["/a"]})",
        R"({"id":"not-a-uuid","percentage":50,"enabled":true})",
        R"({"id":42,"percentage":50,"enabled":true})",
        R"([1])",
        R"("text")",
    };
    // Two good records decode together, so the failures below come from the bad record and not
    // from the way the list is built.
    ASSERT_TRUE(decodeBatteryThresholds("[" + good + "," + good + "]"));
    for (const auto& record : bad) {
        EXPECT_FALSE(decodeBatteryThreshold(record)) << record;
        // The good record goes first, to show that records already read are not returned when a
        // later one fails.
        std::string list = "[" + good + ",";
        list += record;
        list += "]";
        EXPECT_FALSE(decodeBatteryThresholds(list)) << record;
    }
    for (const char* text : {"", "not json", "{}", R"({"a":[]})", "[", "null"})
        EXPECT_FALSE(decodeBatteryThresholds(text)) << text;
    // An empty array is a success with no elements, which callers can tell from a failure.
    auto empty = decodeBatteryThresholds("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// The byte 0xff occurs nowhere in valid UTF-8. The JSON library's own exceptions do not derive
// from std::invalid_argument, so the encoder has to raise that type itself.
TEST(BatteryThresholdJson, PathThatIsNotUtf8CannotBeEncoded) {
    BatteryThreshold t;
    t.customSoundPaths = {std::string("/bad\xff.mp3")};
    EXPECT_THROW(encodeBatteryThresholds({t}), std::invalid_argument);
}

}  // namespace
}  // namespace bellwick
