/*
 * Walks the tree of offsets and the two documents side by side, records cuts and insertions as
 * offsets into the unedited text, then applies them in one pass. `apply` drives this: `change`
 * recurses through objects and lists, `arrange` settles the cuts and commas of one container,
 * `add` lays out what is new, and `render` writes the result. They share the list of edits, which
 * `add` reads back to see which line breaks survive, so a container's cuts must be recorded before
 * its additions. A refusal at any depth makes the whole attempt return nothing.
 */
#include "agents/text/JsonTextEdit.h"

#include <algorithm>

#include "agents/HookGroups.h"

namespace bellwick {
namespace {

using json = JsonTextEdit::json;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Whether `after` is `before` with some elements of its lists left out, at any depth: how a
// group looks once Bellwick's entries are taken out of it.
bool narrowedFrom(const json& before, const json& after) {
    if (before == after) return true;
    if (before.is_object() && after.is_object()) {
        // Members may not go missing, only list elements. Equal sizes also keep `b` from running
        // past the end in the loop below.
        if (before.size() != after.size()) return false;
        auto b = before.begin();
        for (auto a = after.begin(); a != after.end(); ++a, ++b)
            if (a.key() != b.key() || !narrowedFrom(*b, *a)) return false;
        return true;
    }
    if (!before.is_array() || !after.is_array()) return false;
    // Each element of `after` takes the first fitting element past the previous match, so [1, 2,
    // 3] narrows to [1, 3] but not to [3, 1].
    auto b = before.begin();
    for (const auto& element : after) {
        while (b != before.end() && !narrowedFrom(*b, element)) ++b;
        if (b == before.end()) return false;
        ++b;
    }
    return true;
}

}  // namespace

JsonTextEdit::JsonTextEdit(std::string_view text, std::string_view blanked,
                           const JsonComments& comments)
    : text_(text), blanked_(blanked), comments_(comments) {
    // The first line break decides which kind all added lines get; a text without one keeps the
    // plain line feed.
    const auto firstBreak = text.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r')
        newline_ = "\r\n";
}

std::optional<std::string> JsonTextEdit::apply(const JsonTextTree& tree, const json& before,
                                               const json& after) {
    // Edits left by an earlier call, even one that gave up halfway, must not reach this result.
    edits_.clear();
    // A file of "{}" has no layout of its own to follow.
    multilineFile_ =
        tree.items.empty() ||
        blanked_.substr(tree.begin, tree.end - tree.begin).find('\n') != std::string_view::npos;
    // One indentation step is what the first item's line has beyond the line of the opening
    // bracket: none against four spaces gives four. When the inner indent does not begin with the
    // outer one, as with tabs against spaces, no step can be derived and the unit stays as it was.
    if (!tree.items.empty() && startsLine(tree.items.front().begin)) {
        const auto outer = lineIndent(tree.begin);
        const auto inner = lineIndent(tree.items.front().begin);
        if (inner.size() > outer.size() && inner.starts_with(outer))
            unit_ = inner.substr(outer.size());
    }
    if (!change(tree, before, after)) return std::nullopt;
    return render();
}

bool JsonTextEdit::change(const JsonTextTree& tree, const json& before, const json& after) {
    // Equal values record no edit, which is what leaves their text byte for byte as it is.
    if (before == after) return true;
    if (tree.kind == JsonTextTree::Kind::object && before.is_object() && after.is_object())
        return changeObject(tree, before, after);
    if (tree.kind == JsonTextTree::Kind::array && before.is_array() && after.is_array())
        return changeList(tree, before, after);
    return false;
}

bool JsonTextEdit::changeObject(const JsonTextTree& tree, const json& before, const json& after) {
    // A key written twice: the text holds more than the document shows.
    if (tree.items.size() != before.size()) return false;
    std::vector<bool> gone(tree.items.size());
    // `next` walks `after` in step with the text. With members a, b, c and an `after` of a, c, d,
    // b is marked gone, c is matched, and d is left over as an addition. With c, a instead, the
    // walk meets a while `next` is at c, and the change is refused.
    auto next = after.begin();
    for (std::size_t i = 0; i < tree.items.size(); ++i) {
        const auto& item = tree.items[i];
        auto found = after.find(item.key);
        if (found == after.end()) {
            gone[i] = true;
            continue;
        }
        // The members kept come first, in the text's order.
        if (next == after.end() || next.key() != item.key) return false;
        ++next;
        if (!change(item.value, before.at(item.key), *found)) return false;
    }
    std::vector<Added> added;
    for (; next != after.end(); ++next) {
        if (before.contains(next.key())) return false;
        added.push_back({&next.key(), &*next});
    }
    return arrange(tree, gone, added);
}

bool JsonTextEdit::changeList(const JsonTextTree& tree, const json& before, const json& after) {
    if (tree.items.size() != before.size()) return false;
    std::vector<bool> gone(tree.items.size());
    std::size_t next = 0;
    // An element narrowed to the next one kept, unless a later one is that one exactly.
    auto pairs = [&](std::size_t i) {
        // Pairing depends on the current `next`, so elements must be tried in text order. For [[1,
        // 2], [1]] becoming [[1]], the first element could be narrowed, but the second is an exact
        // match, so the first is cut whole and the second keeps its text.
        if (next >= after.size() || !narrowedFrom(before[i], after[next])) return false;
        if (before[i] == after[next]) return true;
        return std::none_of(before.begin() + std::ptrdiff_t(i) + 1, before.end(),
                            [&](const json& later) { return later == after[next]; });
    };
    for (std::size_t i = 0; i < tree.items.size(); ++i) {
        if (pairs(i)) {
            if (!change(tree.items[i].value, before[i], after[next])) return false;
            ++next;
        } else {
            gone[i] = true;
        }
    }
    std::vector<Added> added;
    // Whatever found no partner is written anew at the end. [1, 2] becoming [3, 2] pairs nothing,
    // because 3 blocks the walk, so both elements are cut and both 3 and 2 are added.
    for (; next < after.size(); ++next) added.push_back({nullptr, &after[next]});
    return arrange(tree, gone, added);
}

bool JsonTextEdit::arrange(const JsonTextTree& tree, const std::vector<bool>& gone,
                           const std::vector<Added>& added) {
    const auto& items = tree.items;
    // The last item kept matters for commas: it must have none after it when nothing follows, and
    // one when items are added.
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!gone[i]) last = i;
    const bool cuts = std::find(gone.begin(), gone.end(), true) != gone.end();
    if (!cuts && added.empty()) return true;
    const std::size_t open = tree.begin;
    const std::size_t close = tree.end - 1;
    // With a comment between the brackets this shortcut is not taken; the items are cut one by
    // one, so comments outside them stay.
    if (!last && added.empty() && !commentIn(open + 1, close)) {
        cut(open + 1, close);  // nothing left: "{}", "[]"
        return true;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (gone[i]) {
            const bool adjacent =
                item.comma != JsonTextTree::none && !commentIn(item.value.end, item.comma);
            if (item.comma != JsonTextTree::none && !adjacent) cutComma(item.comma);
            cutItem(item.begin, adjacent ? item.comma + 1 : item.value.end, adjacent);
        } else if (last == i && added.empty() && item.comma != JsonTextTree::none) {
            // Everything after this item goes, so its comma would be left trailing. When items are
            // added, `add` reuses the comma instead.
            cutComma(item.comma);
        }
    }
    return added.empty() || add(tree, last, added);
}

bool JsonTextEdit::add(const JsonTextTree& tree, std::optional<std::size_t> last,
                       const std::vector<Added>& added) {
    const auto& items = tree.items;
    const std::size_t open = tree.begin;
    const std::size_t close = tree.end - 1;
    const bool firstOnItsLine = !items.empty() && startsLine(items.front().begin);
    // An empty container has no layout to copy and follows the file's; otherwise its first item
    // decides.
    const bool multiline = items.empty() ? multilineFile_ : firstOnItsLine;
    hookgroups::Layout layout;
    layout.unit = unit_;
    layout.newline = newline_;
    layout.compact = !multiline;
    // New items line up with the first existing one, or sit one step in from the line that holds
    // the opening bracket.
    layout.indent = firstOnItsLine ? lineIndent(items.front().begin) : lineIndent(open) + unit_;

    std::string text;
    for (const auto& item : added) {
        // When an item is kept, the text starts with a comma here, which is taken off again below
        // because that comma is placed separately.
        if (!text.empty() || last) text += ',';
        if (multiline)
            text += newline_ + layout.indent;
        else if (!text.empty() || last)
            text += ' ';
        if (item.key) {
            auto key = hookgroups::serialise(json(*item.key), layout);
            if (!key) return false;
            text += *key + ": ";
        }
        auto value = hookgroups::serialise(*item.value, layout);
        if (!value) return false;
        text += *value;
    }
    if (!last) {
        // The closing bracket needs a line of its own, so a break is added only when the cuts left
        // none between the brackets.
        if (multiline && !lineBreakKept(open + 1, close))
            text += newline_ + (startsLine(close) ? lineIndent(close) : lineIndent(open));
        insert(open + 1, std::move(text));
        return true;
    }
    // The last item kept gets its comma, and the new items follow at the end of its line, after
    // any comment there.
    const auto& item = items[*last];
    // Without a comma this sum wraps round to 0, and the branch below replaces it.
    std::size_t at = item.comma + 1;
    if (item.comma == JsonTextTree::none) {
        at = item.value.end;
        // The comma goes right behind the value rather than in front of the new item, since a line
        // comment in between would swallow nothing but must not separate the two edits' order.
        insert(at, ",");
    }
    text.erase(0, 1);
    insert(multiline ? lineEndAfter(at) : at, std::move(text));
    return true;
}

void JsonTextEdit::cutItem(std::size_t begin, std::size_t end, bool withComma) {
    std::size_t lineStart = begin;
    while (lineStart > 0 && isSpace(text_[lineStart - 1])) --lineStart;
    std::size_t lineEnd = end;
    while (lineEnd < text_.size() && isSpace(text_[lineEnd])) ++lineEnd;
    // An item alone on its lines takes indentation and line break with it, so no empty line
    // remains.
    const bool ownLine = lineStart == 0 || text_[lineStart - 1] == '\n';
    if (ownLine && (lineEnd == text_.size() || lineBreakAt(lineEnd)))
        return cut(lineStart, lineEnd + lineBreakAt(lineEnd));
    // Blanks go on one side only: those after the comma here, those before the item below. `[1,
    // 2]` thus becomes `[2]` or `[1]`, the latter once the comma after 1 is cut too.
    if (withComma) return cut(begin, lineEnd);
    cut(ownLine ? begin : lineStart, end);
}

void JsonTextEdit::cutComma(std::size_t comma) {
    std::size_t lineStart = comma;
    while (lineStart > 0 && isSpace(text_[lineStart - 1])) --lineStart;
    std::size_t lineEnd = comma + 1;
    while (lineEnd < text_.size() && isSpace(text_[lineEnd])) ++lineEnd;
    // A comma alone on its line takes the line with it.
    if ((lineStart == 0 || text_[lineStart - 1] == '\n') && lineBreakAt(lineEnd))
        return cut(lineStart, lineEnd + lineBreakAt(lineEnd));
    cut(comma, comma + 1);
}

std::optional<std::string> JsonTextEdit::render() const {
    std::vector<Edit> cuts;
    std::vector<const Edit*> insertions;
    for (const auto& edit : edits_) {
        if (edit.begin == edit.end)
            insertions.push_back(&edit);
        else
            cuts.push_back(edit);
    }
    std::sort(cuts.begin(), cuts.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::vector<Edit> merged;
    for (auto& c : cuts) {
        // Cuts that touch or overlap become one, so [2, 3) and [3, 5) give [2, 5), and the copying
        // below never steps back.
        if (!merged.empty() && c.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, c.end);
        else
            merged.push_back(std::move(c));
    }
    // The order must be stable: a comma and the new items behind it can share one offset, and the
    // comma was recorded first.
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const Edit* a, const Edit* b) { return a->begin < b->begin; });
    std::string out;
    std::size_t at = 0;
    auto next = merged.begin();
    // Copies up to `to`, jumping over each cut that begins before it; `at` is the first byte not
    // yet dealt with.
    auto copyTo = [&](std::size_t to) {
        while (next != merged.end() && next->begin < to) {
            out.append(text_.substr(at, next->begin - at));
            at = next->end;
            ++next;
        }
        if (to > at) out.append(text_.substr(at, to - at)), at = to;
    };
    for (const Edit* insertion : insertions) {
        // An insertion inside what goes would go with it.
        for (const auto& c : merged)
            if (c.begin < insertion->begin && insertion->begin < c.end) return std::nullopt;
        copyTo(insertion->begin);
        out += insertion->text;
    }
    copyTo(text_.size());
    return out;
}

bool JsonTextEdit::commentIn(std::size_t begin, std::size_t end) const {
    // Half-open ranges overlap when each begins before the other ends; merely touching does not
    // count.
    return std::any_of(comments_.spans().begin(), comments_.spans().end(),
                       [&](const TextSpan& s) { return s.begin < end && begin < s.end; });
}

bool JsonTextEdit::startsLine(std::size_t at) const {
    while (at > 0 && isSpace(text_[at - 1])) --at;
    return at == 0 || text_[at - 1] == '\n';
}

std::string JsonTextEdit::lineIndent(std::size_t at) const {
    // `at` may be anywhere on the line; the blanks returned are those at the line's start.
    std::size_t start = at;
    while (start > 0 && text_[start - 1] != '\n') --start;
    std::size_t end = start;
    while (end < text_.size() && isSpace(text_[end])) ++end;
    return std::string(text_.substr(start, end - start));
}

std::size_t JsonTextEdit::lineEndAfter(std::size_t at) const {
    // For `1, // one` and a line feed, starting after the comma, this passes the blank and the
    // comment and stops at the line feed, so a new item lands on the next line and the comment
    // stays beside 1.
    std::size_t r = at;
    while (r < text_.size()) {
        if (isSpace(text_[r])) {
            ++r;
            continue;
        }
        auto comment = std::find_if(comments_.spans().begin(), comments_.spans().end(),
                                    [&](const TextSpan& s) { return s.begin == r; });
        if (comment == comments_.spans().end()) break;
        const auto body = text_.substr(comment->begin, comment->end - comment->begin);
        // A comment that goes on over the next lines keeps the new items before it.
        if (!body.starts_with("//") && body.find('\n') != std::string_view::npos) return at;
        r = comment->end;
    }
    return r < text_.size() && lineBreakAt(r) ? r : at;
}

bool JsonTextEdit::lineBreakKept(std::size_t begin, std::size_t end) const {
    for (std::size_t i = begin; i < end; ++i) {
        if (text_[i] != '\n') continue;
        // Looks only at edits recorded so far; insertions are empty ranges and can never contain
        // the line break.
        const bool gone = std::any_of(edits_.begin(), edits_.end(),
                                      [&](const Edit& e) { return e.begin <= i && i < e.end; });
        if (!gone) return true;
    }
    return false;
}

std::size_t JsonTextEdit::lineBreakAt(std::size_t at) const {
    // Callers use the result both as a test and as the number of bytes to cut.
    if (at < text_.size() && text_[at] == '\n') return 1;
    if (at + 1 < text_.size() && text_[at] == '\r' && text_[at + 1] == '\n') return 2;
    return 0;
}

}  // namespace bellwick
