/*
 * Sorts the members of the top object into typed values and foreign JSON as the SAX events arrive.
 * depth_ steers each event: at 1 a scalar completes a member, deeper down it joins strings_ or the
 * tree in built_. A member that is an array starts as a list of strings and becomes JSON at its
 * first element of another kind. open_ and keys_ run in step, with one entry for each container
 * open in built_.
 */
#include "platform/linux/files/DefaultsFileParser.h"

namespace bellwick {

std::optional<DefaultsFileParser::Members> DefaultsFileParser::parse(std::string_view text,
                                                                     Shaped shaped, int limit,
                                                                     bool* tooDeep) {
    DefaultsFileParser parser(shaped, limit);
    const bool parsed = Json::sax_parse(text, &parser);
    if (tooDeep) *tooDeep = parser.tooDeep_;
    if (!parsed || !parser.topIsObject_) return std::nullopt;
    return std::move(parser.members_);
}

bool DefaultsFileParser::mayOpen() {
    // With a limit of 1 the top object opens (0 + 1), but a container inside it does not (1 + 1).
    if (depth_ + 1 > limit_) tooDeep_ = true;
    return !tooDeep_;
}

void DefaultsFileParser::finish(DefaultsValue value) {
    // The last of several members of one name counts, as in the document.
    members_.foreign.erase(key_);
    members_.values.insert_or_assign(key_, std::move(value));
}

void DefaultsFileParser::finishShaped() {
    // shaped_ may move parts out of built_ when it returns a value; when it returns none it must
    // leave built_ whole, since that is what is kept.
    if (auto value = shaped_(built_)) {
        finish(std::move(*value));
    } else {
        // The mirror of finish(): a name stands in values or in foreign, not in both. After {"a":
        // 2, "a": [1]} only the foreign [1] is left.
        members_.values.erase(key_);
        members_.foreign[key_] = std::move(built_);
    }
    built_ = Json();
}

bool DefaultsFileParser::scalar(Json value) {
    if (depth_ == 0) return false;  // the file is no object
    if (depth_ == 1) {
        built_ = std::move(value);
        finishShaped();
        return true;
    }
    if (strings_) {
        // An array that is not all strings after all: built as JSON from here on.
        built_ = Json::array();
        // For ["a", "b", 1] the 1 arrives here: built_ becomes ["a", "b"], then the 1 is appended
        // below. depth_ already counts this array.
        for (auto& s : *strings_) built_.push_back(std::move(s));
        strings_.reset();
        open_ = {&built_};
        keys_ = {std::string()};
    }
    Json& into = *open_.back();
    if (into.is_array())
        into.push_back(std::move(value));
    else
        into[keys_.back()] = std::move(value);
    return true;
}

bool DefaultsFileParser::open(Json container) {
    if (depth_ == 1) {
        built_ = std::move(container);
        open_ = {&built_};
        keys_ = {std::string()};
    } else {
        // Puts the empty container into its parent, first turning a list of strings into JSON if
        // one was being read.
        scalar(std::move(container));
        Json& into = *open_.back();
        // The pointer stays good because the parent gains no element until this child has closed.
        open_.push_back(into.is_array() ? &into.back() : &into[keys_.back()]);
        keys_.emplace_back();
    }
    ++depth_;
    return true;
}

bool DefaultsFileParser::close() {
    --depth_;
    if (depth_ == 0) return true;  // the end of the top object
    // An empty array ends here too, as an empty list. It has no entry in open_ or keys_, so
    // nothing is popped.
    if (strings_ && depth_ == 1) {
        auto list = std::move(*strings_);
        strings_.reset();
        finish(std::move(list));
        return true;
    }
    open_.pop_back();
    keys_.pop_back();
    if (open_.empty()) finishShaped();
    return true;
}

// A null member has no value type of its own, so even at depth 1 it goes through scalar() to
// shaped_.
bool DefaultsFileParser::null() { return scalar(nullptr); }
bool DefaultsFileParser::boolean(bool value) {
    if (depth_ == 1) {
        finish(value);
        return true;
    }
    return scalar(value);
}
bool DefaultsFileParser::number_integer(number_integer_t value) {
    if (depth_ == 1) {
        // A double is exact for integers only up to 2^53: 9007199254740993 becomes
        // 9007199254740992. Integers inside a container stay integers.
        finish(static_cast<double>(value));
        return true;
    }
    return scalar(value);
}
bool DefaultsFileParser::number_unsigned(number_unsigned_t value) {
    if (depth_ == 1) {
        finish(static_cast<double>(value));
        return true;
    }
    return scalar(value);
}
bool DefaultsFileParser::number_float(number_float_t value, const string_t&) {
    if (depth_ == 1) {
        finish(static_cast<double>(value));
        return true;
    }
    return scalar(value);
}
bool DefaultsFileParser::string(string_t& value) {
    if (depth_ == 1) {
        finish(std::move(value));
        return true;
    }
    if (strings_ && depth_ == 2) {
        strings_->push_back(std::move(value));
        return true;
    }
    return scalar(std::move(value));
}
// JSON text has none.
bool DefaultsFileParser::binary(binary_t&) { return false; }

bool DefaultsFileParser::start_object(std::size_t) {
    if (!mayOpen()) return false;
    if (depth_ == 0) {
        topIsObject_ = true;
        // The top object is not built, so it gets no entry in open_, and close() returns before
        // popping for it.
        depth_ = 1;
        return true;
    }
    return open(Json::object());
}
bool DefaultsFileParser::key(string_t& value) {
    if (depth_ == 1)
        key_ = std::move(value);
    else
        keys_.back() = std::move(value);
    return true;
}
bool DefaultsFileParser::end_object() { return close(); }

bool DefaultsFileParser::start_array(std::size_t) {
    if (depth_ == 0) return false;  // the file is no object
    if (!mayOpen()) return false;
    if (depth_ == 1) {
        strings_.emplace();
        ++depth_;
        return true;
    }
    return open(Json::array());
}
bool DefaultsFileParser::end_array() { return close(); }

bool DefaultsFileParser::parse_error(std::size_t, const std::string&,
                                     const nlohmann::detail::exception&) {
    // Stops with false instead of throwing, which parse() turns into none.
    return false;
}

}  // namespace bellwick
