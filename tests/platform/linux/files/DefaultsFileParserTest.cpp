// Reading the defaults file member by member must come to what reading each member of the
// parsed document comes to, whatever the file holds.

#include "platform/linux/files/DefaultsFileParser.h"

#include <gtest/gtest.h>

namespace bellwick {
namespace {

using Json = DefaultsFileParser::Json;

// Objects of the form {"v": number} become that number; every other shape is kept.
std::optional<DefaultsValue> shaped(Json& member) {
    if (member.is_object() && member.size() == 1 && member.contains("v") && member["v"].is_number())
        return member["v"].get<double>();
    return std::nullopt;
}

// The document parsed whole, then each member read: the way the file was always read.
std::optional<DefaultsFileParser::Members> readWhole(const std::string& text) {
    auto document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    DefaultsFileParser::Members members;
    for (auto& [key, member] : document.items()) {
        std::optional<DefaultsValue> value;
        if (member.is_boolean()) value = member.get<bool>();
        if (member.is_number()) value = member.get<double>();
        if (member.is_string()) value = member.get<std::string>();
        if (member.is_array() &&
            std::all_of(member.begin(), member.end(), [](const Json& e) { return e.is_string(); }))
            value = member.get<StringList>();
        if (!value && !member.is_boolean() && !member.is_number()) value = shaped(member);
        if (value)
            members.values.emplace(key, *value);
        else
            members.foreign[key] = member;
    }
    return members;
}

TEST(DefaultsFileParserTest, ComesToWhatReadingTheWholeDocumentComesTo) {
    const char* files[] = {
        R"({})",
        R"({"mute": true, "volume": 0.25, "count": 3, "big": 18446744073709551615,
            "neg": -7, "name": "x\u00e9\n\"q\"", "none": null})",
        R"({"paths": ["/a/Sounds/x.mp3", "", "b"], "empty": [], "spaced" : [ "a" , "b" ]})",
        R"({"mixed": ["a", 1, "b"], "startsOther": [1, "a"], "nested": [["a"], "b"],
            "objects": [{"id": "1", "paths": ["p"]}, {"id": "2", "paths": []}]})",
        R"({"data": {"v": 2}, "notData": {"v": "2"}, "deep": {"a": {"b": [1, {"c": null}]}},
            "emptyObject": {}})",
        R"({"twice": ["a"], "other": 1, "twice": 5, "kept": {"x": 1}, "kept": {"y": 2},
            "turns": 1, "turns": [1], "flips": {"x": 1}, "flips": 2})",
        R"({"inner": {"k": 1, "k": 2}})",
        R"([1, 2])",
        R"("text")",
        R"(5)",
        R"({"cut": ["a", )",
        R"({"a": 1} trailing)",
        R"({"a": 1,})",
        "",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        auto expected = readWhole(text);
        auto read = DefaultsFileParser::parse(text, &shaped);
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (!read) continue;
        EXPECT_EQ(read->values, expected->values);
        EXPECT_EQ(read->foreign.dump(), expected->foreign.dump())
            << "members kept in the order named";
    }
}

}  // namespace
}  // namespace bellwick
