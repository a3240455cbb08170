#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

// A stretch of a text: [begin, end).
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan&) const = default;
};

// The comments of a JSON text as strip-json-comments 3 finds them, which Gemini CLI and Qwen Code
// read their settings through before JSON.parse: "//" up to the next line feed, "/*" up to the
// next "*/", neither inside a string (a quote counts when an even number of backslashes comes
// before it); a comment still open at the end runs to the end.
class JsonComments {
  public:
    explicit JsonComments(std::string_view text);

    const std::vector<TextSpan>& spans() const { return spans_; }
    bool empty() const { return spans_.empty(); }
    // The comments' own text, in order.
    std::vector<std::string_view> texts() const;
    // Whether `at` lies inside a comment.
    bool covers(std::size_t at) const;

    // The text with every comment blanked out as the reader does it, each of its characters
    // that JavaScript counts as a blank kept and every other one a space; same length, so every
    // offset stays. The blanks a comment keeps that JSON does not count as blanks (a vertical
    // tab, a no-break space) make JSON.parse refuse the text, and so does a JSON parser here.
    std::string blanked() const;

  private:
    std::string_view text_;
    std::vector<TextSpan> spans_;
};

}  // namespace bellwick
