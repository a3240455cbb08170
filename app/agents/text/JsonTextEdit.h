#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/text/JsonComments.h"
#include "agents/text/JsonTextTree.h"

namespace bellwick {

// Turns a JSON text, which may hold comments, from the document it holds into another by
// editing the text itself: members and elements that go are cut out with their commas (and
// their lines, where they had lines to themselves), new ones are added at the end of their
// object or list in the layout around them, and every other byte stays. A change of any other
// kind (a value replaced, keys reordered) is not made. A comment inside what goes goes with it,
// which callers find by comparing the comments before and after.
class JsonTextEdit {
  public:
    using json = nlohmann::ordered_json;

    // `blanked` is `text` with its comments blanked out.
    JsonTextEdit(std::string_view text, std::string_view blanked, const JsonComments& comments);

    // The text that holds `after`, where `tree` (read from the blanked text) holds `before`;
    // none when the change is not one of cuts and additions.
    std::optional<std::string> apply(const JsonTextTree& tree, const json& before,
                                     const json& after);

  private:
    struct Edit {
        std::size_t begin;
        std::size_t end;  // == begin: an insertion
        std::string text;
    };
    struct Added {
        const std::string* key;  // none in a list
        const json* value;
    };

    bool change(const JsonTextTree& tree, const json& before, const json& after);
    bool changeObject(const JsonTextTree& tree, const json& before, const json& after);
    bool changeList(const JsonTextTree& tree, const json& before, const json& after);
    // Cuts the items marked and adds the new ones at the end.
    bool arrange(const JsonTextTree& tree, const std::vector<bool>& gone,
                 const std::vector<Added>& added);
    bool add(const JsonTextTree& tree, std::optional<std::size_t> last,
             const std::vector<Added>& added);

    void cutItem(std::size_t begin, std::size_t end, bool withComma);
    void cutComma(std::size_t comma);
    void cut(std::size_t begin, std::size_t end) { edits_.push_back({begin, end, {}}); }
    void insert(std::size_t at, std::string text) { edits_.push_back({at, at, std::move(text)}); }
    std::optional<std::string> render() const;

    bool commentIn(std::size_t begin, std::size_t end) const;
    bool startsLine(std::size_t at) const;
    std::string lineIndent(std::size_t at) const;
    // Where an addition after `at` goes: before the end of the line, past blanks and comments on
    // it, when nothing else follows there; `at` otherwise.
    std::size_t lineEndAfter(std::size_t at) const;
    bool lineBreakKept(std::size_t begin, std::size_t end) const;
    std::size_t lineBreakAt(std::size_t at) const;  // its length; 0 when none starts there

    std::string_view text_;
    std::string_view blanked_;
    const JsonComments& comments_;
    std::string unit_ = "  ";
    std::string newline_ = "\n";
    bool multilineFile_ = true;
    std::vector<Edit> edits_;
};

}  // namespace bellwick
