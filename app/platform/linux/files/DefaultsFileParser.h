#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Defaults.h"
#include "platform/Files.h"

namespace bellwick {

// Reads the defaults file's JSON object member by member, without building the document: a
// member that is a boolean, a number, a string or an array of strings becomes its value at
// once (a file with a thousand custom sounds in every trigger holds little else); one of any
// other shape is built as JSON and handed to `shaped`, which turns it into a value or keeps it.
// The outcome is that of parsing the whole document and reading each member of it.
class DefaultsFileParser final : public nlohmann::json_sax<nlohmann::ordered_json> {
  public:
    using Json = nlohmann::ordered_json;
    struct Members {
        std::map<std::string, DefaultsValue, std::less<>> values;
        Json foreign = Json::object();  // in the order the file first names them
    };
    // A member of another shape as a value, or none to keep it as it stands.
    using Shaped = std::optional<DefaultsValue> (*)(Json& member);

    // None when the text is no JSON object, or nests deeper than `limit`: then no value that
    // deep is ever built, and `tooDeep` says so.
    static std::optional<Members> parse(std::string_view text, Shaped shaped,
                                        int limit = configNestingLimit, bool* tooDeep = nullptr);

    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t& text) override;
    bool string(string_t& value) override;
    bool binary(binary_t&) override;
    bool start_object(std::size_t elements) override;
    bool key(string_t& value) override;
    bool end_object() override;
    bool start_array(std::size_t elements) override;
    bool end_array() override;
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override;

  private:
    DefaultsFileParser(Shaped shaped, int limit) : shaped_(shaped), limit_(limit) {}
    // False, and the parse stops, when one more container would nest past the limit.
    bool mayOpen();
    // A scalar where the member, or the JSON being built, expects its next value.
    bool scalar(Json value);
    // Opens an object or array inside the JSON being built.
    bool open(Json container);
    bool close();
    void finish(DefaultsValue value);
    void finishShaped();

    Shaped shaped_;
    int limit_;
    bool tooDeep_ = false;
    Members members_;
    int depth_ = 0;  // 1 inside the top object
    bool topIsObject_ = false;
    std::string key_;
    // The member being read as a list of strings, until something else turns up in it.
    std::optional<StringList> strings_;
    // The member being built as JSON, with the containers open in it and their pending keys.
    Json built_;
    std::vector<Json*> open_;
    std::vector<std::string> keys_;
};

}  // namespace bellwick
