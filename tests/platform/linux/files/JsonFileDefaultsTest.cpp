/*
 * Runs a key/value store that lives in one JSON file against real files in a temporary folder.
 * Values go in through update(), or as raw text put at the path before the store is opened. The
 * results are then checked from two sides: the JSON on disk, parsed on its own, and the typed
 * values that a JsonFileDefaults over the same path gives back. A new object on the path stands
 * for a restart, since it can know just what the file holds. Several tests also put in content the
 * store cannot use and check that it is kept, inside the document or as a file set aside.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/PosixFiles.h"
#include "support/CapturingLog.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Nothing in the fixture creates config/bellwick, so in tests that do not write the file first,
// the first update() has to make the folders too.
class JsonFileDefaultsTest : public ::testing::Test {
  protected:
    fs::path file() const { return dir / "config/bellwick/defaults.json"; }
    std::string contents() const { return files.read(file()).bytes; }
    // Parses the file apart from the store under test. A missing or empty file gives empty text,
    // on which json::parse throws, so a lost write fails the test here.
    json document() const { return json::parse(contents()); }
    // Iterating a folder that does not exist throws, so call this only once something has been
    // written at file().
    std::vector<fs::path> setAsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(file().parent_path()))
            if (e.path().filename().string().starts_with("defaults.json.corrupt-"))
                out.push_back(e.path());
        return out;
    }

    test::TempDir dir;
    PosixFiles files;
    test::CapturingLog log;
};

TEST_F(JsonFileDefaultsTest, EveryValueTypeRoundTripsThroughOneTypedObject) {
    // Starts like a JSON array, but the bytes 0 and 0xff after it make it no document. It
    // therefore has to be stored as base64: 5B 5D 00 FF becomes "W10A/w==" under "$data".
    const Bytes data{'[', ']', 0, 0xff};
    {
        // The block ends this object before the second one opens, so the values checked below must
        // have come from the file.
        JsonFileDefaults defaults(files, file());
        EXPECT_FALSE(defaults.contains("globalMute"));
        defaults.update({{"globalMute", true},
                         {"globalVolume", 0.25},
                         {"cpuSoundMode", std::string("single")},
                         {"cpuSoundPaths", StringList{"/a b.mp3", "/c\"d.m4a"}},
                         {"emptyList", StringList{}},
                         {"batteryThresholds", data}});
        EXPECT_FALSE(defaults.lastWriteError());
    }
    EXPECT_EQ(document(), json::parse(R"({"globalMute":true,"globalVolume":0.25,
        "cpuSoundMode":"single","cpuSoundPaths":["/a b.mp3","/c\"d.m4a"],"emptyList":[],
        "batteryThresholds":{"$data":"W10A/w=="}})"));

    JsonFileDefaults again(files, file());
    EXPECT_EQ(again.get<bool>("globalMute"), true);
    EXPECT_EQ(again.get<double>("globalVolume"), 0.25);
    EXPECT_EQ(again.get<std::string>("cpuSoundMode"), "single");
    EXPECT_EQ(again.get<StringList>("cpuSoundPaths"), (StringList{"/a b.mp3", "/c\"d.m4a"}));
    EXPECT_EQ(again.get<StringList>("emptyList"), StringList{});
    EXPECT_EQ(again.get<Bytes>("batteryThresholds"), data);
    // A stored bool is not converted: asking for another type gives nullopt, not 1.0.
    EXPECT_EQ(again.get<double>("globalMute"), std::nullopt);

    // The second argument lists keys to remove in the same write. A key that was never stored may
    // be among them.
    again.update({{"globalVolume", 1.0}}, {"globalMute", "absent"});
    JsonFileDefaults third(files, file());
    EXPECT_FALSE(third.contains("globalMute"));
    EXPECT_EQ(third.get<double>("globalVolume"), 1.0);
    // The file is private to its owner, mode 0600, also after a rewrite.
    EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(JsonFileDefaultsTest, EqualListsHeldAsOneStayApartWhenOneChanges) {
    const StringList many = {"/s/1.mp3", "/s/2.mp3", "/s/3.mp3"};
    {
        JsonFileDefaults defaults(files, file());
        defaults.update({{"cpuSoundPaths", many}, {"usbPlugSoundPaths", many}});
    }
    JsonFileDefaults again(files, file());
    // After the reload two keys hold equal lists. One is changed, a third key gets the same list
    // and the second is removed, so storage shared between equal lists would show up as a wrong
    // value under one of the keys.
    again.update({{"cpuSoundPaths", StringList{"/s/1.mp3"}}, {"wifiConnectSoundPaths", many}});
    again.remove("usbPlugSoundPaths");
    EXPECT_EQ(again.get<StringList>("cpuSoundPaths"), StringList{"/s/1.mp3"});
    EXPECT_EQ(again.get<StringList>("wifiConnectSoundPaths"), many);
    EXPECT_EQ(again.get<StringList>("usbPlugSoundPaths"), std::nullopt);
    EXPECT_EQ(document(), json::parse(R"({"cpuSoundPaths":["/s/1.mp3"],
        "wifiConnectSoundPaths":["/s/1.mp3","/s/2.mp3","/s/3.mp3"]})"));
}

TEST_F(JsonFileDefaultsTest, DataHoldingAJsonDocumentIsStoredAsThatDocument) {
    auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
    // The keys are not in alphabetical order, and the bytes read back are compared exactly, so the
    // store has to keep the order of the fields. The comparison with json::parse would not notice,
    // as that type sorts its keys.
    const std::string records = R"([{"id":"x","percentage":20,"enabled":true}])";
    const std::vector<std::string> documents{records, "[]", R"(["a"])", R"({"b":[1,2.5]})"};
    // Scalars would read back as other types; other spellings would not read back the same.
    const std::vector<std::string> opaque{
        "5", R"("text")", "[ 1 ]", R"({"$data":"AA=="})", "[1,2] trailing", "{\"a\":\"\xff\"}"};
    std::vector<std::pair<std::string, DefaultsValue>> values;
    for (std::size_t i = 0; i < documents.size(); ++i)
        values.emplace_back("doc" + std::to_string(i), bytes(documents[i]));
    for (std::size_t i = 0; i < opaque.size(); ++i)
        values.emplace_back("opaque" + std::to_string(i), bytes(opaque[i]));
    JsonFileDefaults(files, file()).update(values);

    auto doc = document();
    for (std::size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(doc["doc" + std::to_string(i)], json::parse(documents[i])) << documents[i];
    for (std::size_t i = 0; i < opaque.size(); ++i)
        EXPECT_TRUE(doc["opaque" + std::to_string(i)].contains("$data")) << opaque[i];
    // Six spaces are three levels of two: the key in the document, the record in the array, the
    // field in the record.
    EXPECT_NE(contents().find("\n      \"percentage\": 20"), std::string::npos)
        << "laid out for reading";

    JsonFileDefaults again(files, file());
    for (const auto& [key, value] : values)
        EXPECT_EQ(again.get<Bytes>(key), std::get<Bytes>(value)) << key;
    // contains() is false for an array of objects although get<Bytes> reads it, so false does not
    // mean that the key is absent from the file.
    EXPECT_FALSE(again.contains("doc0")) << "to a reader of other types it is no value";
}

TEST_F(JsonFileDefaultsTest, AHandWrittenDocumentReadsAsDataAndSurvivesOtherWrites) {
    dir.write("config/bellwick/defaults.json",
              R"({"batteryThresholds": [ {"percentage": 75,  "enabled": true} ], "x": 1})");
    JsonFileDefaults defaults(files, file());
    auto data = defaults.get<Bytes>("batteryThresholds");
    ASSERT_TRUE(data);
    // The bytes are the value written out again without spaces, not the text as typed. The order
    // of the fields stays.
    EXPECT_EQ(std::string(data->begin(), data->end()), R"([{"percentage":75,"enabled":true}])");
    // A bare number is not offered as data.
    EXPECT_FALSE(defaults.get<Bytes>("x"));
    defaults.update({{"globalMute", true}});
    EXPECT_EQ(document()["batteryThresholds"],
              json::parse(R"([{"percentage": 75, "enabled": true}])"));
}

TEST_F(JsonFileDefaultsTest, IntegersReadAsDoublesAndOtherShapesSurviveRewrites) {
    dir.write("config/bellwick/defaults.json",
              R"({"cooldownSeconds": 2, "future": {"nested": [1, 2]}, "numbers": [1, "a"],
                  "nothing": null, "badData": {"$data": "***"}, "usbEnabled": false})");
    JsonFileDefaults defaults(files, file());
    EXPECT_EQ(defaults.get<double>("cooldownSeconds"), 2.0);
    EXPECT_EQ(defaults.get<bool>("usbEnabled"), false);
    for (const char* key : {"future", "numbers", "nothing", "badData"})
        EXPECT_FALSE(defaults.contains(key)) << key;

    // contains() denied both keys, yet one can be overwritten and the other removed by name. The
    // keys not named keep their odd values.
    defaults.update({{"numbers", StringList{"x"}}}, {"nothing"});
    auto doc = document();
    EXPECT_EQ(doc["future"], json::parse(R"({"nested": [1, 2]})"));
    EXPECT_EQ(doc["badData"], json::parse(R"({"$data": "***"})"));
    EXPECT_EQ(doc["numbers"], json::array({"x"}));
    EXPECT_FALSE(doc.contains("nothing"));
    EXPECT_EQ(doc["usbEnabled"], false);
    // Values of unknown shape do not make the file unusable. It is set aside when the whole is no
    // JSON object.
    EXPECT_TRUE(setAsideFiles().empty());
}

TEST_F(JsonFileDefaultsTest, UnparseableFileIsKeptAsideAndTheDefaultsApply) {
    // The length 12 is given because the text begins with a zero byte, where a plain C string
    // would end. "[1, 2]" and the quoted text are valid JSON but not objects, and count as
    // unusable too.
    const std::vector<std::string> bad{std::string("\x00\xff garbage {", 12), "[1, 2]", "",
                                       R"({"globalMute": tr)", "\"text\""};
    std::size_t kept = 0;
    for (const auto& bytes : bad) {
        dir.write("config/bellwick/defaults.json", bytes);
        JsonFileDefaults defaults(files, file(), &log);
        EXPECT_FALSE(defaults.contains("globalMute"));
        ASSERT_TRUE(defaults.setAside());
        EXPECT_EQ(files.read(*defaults.setAside()).bytes, bytes);
        EXPECT_FALSE(fs::exists(file()));
        // The count grows by one each round, so copies made in quick succession need names that
        // differ.
        EXPECT_EQ(setAsideFiles().size(), ++kept) << "an earlier copy was overwritten";
        defaults.update({{"globalMute", true}});
        EXPECT_EQ(document(), json::parse(R"({"globalMute": true})"));
    }
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(log.lines.front().starts_with("Bellwick: "));
}

TEST_F(JsonFileDefaultsTest, PathThatIsNotUtf8DoesNotCostTheFile) {
    JsonFileDefaults defaults(files, file());
    // The JSON library throws by default when it writes a string that is not UTF-8. One such path
    // must not stop the save of the other keys. The list keeps its one entry, whose text is left
    // unchecked.
    defaults.update({{"globalMute", true}, {"cpuSoundPaths", StringList{"/bad\xff.mp3"}}});
    EXPECT_FALSE(defaults.lastWriteError());
    auto doc = document();
    EXPECT_EQ(doc["globalMute"], true);
    EXPECT_EQ(doc["cpuSoundPaths"].size(), 1u);
}

TEST_F(JsonFileDefaultsTest, DefaultFileLivesInTheConfigHome) {
    // The two folders differ, so a result built from home() instead of configHome() would show.
    struct Locations final : FileLocations {
        fs::path home() const override { return "/h"; }
        fs::path configHome() const override { return "/h/cfg"; }
        std::optional<fs::path> applicationSupport() const override { return {}; }
        std::optional<fs::path> resourceDirectory() const override { return {}; }
        std::optional<fs::path> auxiliaryExecutable(std::string_view) const override { return {}; }
    } locations;
    EXPECT_EQ(JsonFileDefaults::defaultFile(locations), "/h/cfg/bellwick/defaults.json");
}

}  // namespace
}  // namespace bellwick
