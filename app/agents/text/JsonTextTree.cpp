/*
 * A recursive descent over the text notes where each value, key and comma lies, without building
 * the values themselves. `read` starts a `Reader`, whose `value` and `items` call each other for
 * nested containers and pass one offset along by reference, each leaving it just past what it
 * took. A failure at any level is handed straight up, so there is either a whole tree or none.
 */
#include "agents/text/JsonTextTree.h"

#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

// Deeper than any configuration file goes, and than the reading may recurse.
constexpr int maximumDepth = 256;

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonTextTree> value(std::size_t& at) {
        skipBlanks(at);
        if (at >= text_.size()) return std::nullopt;
        JsonTextTree tree;
        tree.begin = at;
        const char c = text_[at];
        if (c == '{' || c == '[') {
            tree.kind = c == '{' ? JsonTextTree::Kind::object : JsonTextTree::Kind::array;
            // The 256th nested container is still read and the 257th refused. A failure leaves the
            // depth raised, which does no harm because it ends the whole reading.
            if (++depth_ > maximumDepth || !items(tree, at)) return std::nullopt;
            --depth_;
        } else if (c == '"') {
            if (!string(at)) return std::nullopt;
        } else {
            while (at < text_.size() && !isDelimiter(text_[at])) ++at;
            // An empty run means a delimiter stands where a value should: in `[1,]` the reader
            // meets `]` after the comma and gives up.
            if (at == tree.begin) return std::nullopt;
        }
        tree.end = at;
        return tree;
    }

    void skipBlanks(std::size_t& at) const {
        while (at < text_.size() && isBlank(text_[at])) ++at;
    }

  private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isDelimiter(char c) {
        return isBlank(c) || c == ',' || c == ':' || c == ']' || c == '}' || c == '{' || c == '[' ||
               c == '"';
    }

    bool string(std::size_t& at) const {
        for (++at; at < text_.size(); ++at) {
            // Skips the character after a backslash, so an escaped quote does not end the string.
            // `at` enters on the opening quote and leaves one past the closing one.
            if (text_[at] == '\\')
                ++at;
            else if (text_[at] == '"')
                return ++at, true;
        }
        return false;
    }

    bool items(JsonTextTree& tree, std::size_t& at) {
        const bool object = tree.kind == JsonTextTree::Kind::object;
        const char close = object ? '}' : ']';
        ++at;
        skipBlanks(at);
        if (at < text_.size() && text_[at] == close) return ++at, true;
        while (true) {
            JsonTextTree::Item item;
            skipBlanks(at);
            item.begin = at;
            if (object) {
                const std::size_t keyBegin = at;
                if (at >= text_.size() || text_[at] != '"' || !string(at)) return false;
                try {
                    item.key = nlohmann::json::parse(text_.substr(keyBegin, at - keyBegin))
                                   .get<std::string>();
                } catch (const nlohmann::json::exception&) {
                    return false;
                }
                skipBlanks(at);
                if (at >= text_.size() || text_[at] != ':') return false;
                ++at;
            }
            auto value = this->value(at);
            if (!value) return false;
            item.value = std::move(*value);
            skipBlanks(at);
            if (at >= text_.size()) return false;
            if (text_[at] == ',') {
                // After a comma the loop demands another item, so only the last one keeps `none`
                // here.
                item.comma = at++;
                tree.items.push_back(std::move(item));
                continue;
            }
            tree.items.push_back(std::move(item));
            if (text_[at] != close) return false;
            return ++at, true;
        }
    }

    std::string_view text_;
    int depth_ = 0;
};

}  // namespace

std::optional<JsonTextTree> JsonTextTree::read(std::string_view text, std::size_t at) {
    Reader reader(text);
    auto tree = reader.value(at);
    reader.skipBlanks(at);
    // Anything but blanks after the value makes the text invalid as a whole: `{} x` gives none.
    if (!tree || at != text.size()) return std::nullopt;
    return tree;
}

}  // namespace bellwick
