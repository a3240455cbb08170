#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

// Where each value of a JSON text lies, so that a change can be made to the text itself: every
// byte it does not change stays. Read from a text whose comments are blanked out (the offsets
// are the original's).
struct JsonTextTree {
    static constexpr std::size_t none = std::string_view::npos;

    enum class Kind { object, array, scalar };

    struct Item;

    Kind kind = Kind::scalar;
    std::size_t begin = 0;  // the value's first character
    std::size_t end = 0;    // one past its last
    std::vector<Item> items;

    // The tree of the value at `at`, with blanks after it up to the end; none unless the text
    // is one JSON value.
    static std::optional<JsonTextTree> read(std::string_view text, std::size_t at = 0);
};

// A member of an object or an element of a list.
struct JsonTextTree::Item {
    std::string key;           // a member's name, as JSON reads it
    std::size_t begin = 0;     // where the member's key, or the element, starts
    std::size_t comma = none;  // the comma that follows; none after the last
    JsonTextTree value;
};

}  // namespace bellwick
