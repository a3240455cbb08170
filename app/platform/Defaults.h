#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace bellwick {

using Bytes = std::vector<std::uint8_t>;
using StringList = std::vector<std::string>;
using DefaultsValue = std::variant<bool, double, std::string, StringList, Bytes>;

// The application's user defaults: typed values under string keys, with presence tests.
class Defaults {
  public:
    virtual ~Defaults() = default;

    virtual std::optional<DefaultsValue> value(std::string_view key) const = 0;

    // Sets and removes keys as one atomic update of the stored form.
    virtual void update(const std::vector<std::pair<std::string, DefaultsValue>>& values,
                        const std::vector<std::string>& removals = {}) = 0;

    // Why the last update could not be stored, if it could not: the values stay in effect,
    // and the next update writes them all again.
    virtual std::error_code lastWriteError() const { return {}; }

    bool contains(std::string_view key) const { return value(key).has_value(); }
    void set(std::string key, DefaultsValue v) { update({{std::move(key), std::move(v)}}); }
    void remove(std::string key) { update({}, {std::move(key)}); }

    // Raw data under the key. A store that keeps data holding a JSON document as that
    // document hands it back as JSON text, whatever shape the document has.
    virtual std::optional<Bytes> data(std::string_view key) const {
        auto v = value(key);
        if (!v) return std::nullopt;
        if (auto* bytes = std::get_if<Bytes>(&*v)) return *bytes;
        return std::nullopt;
    }

    // A value of another type counts as absent.
    template <typename T>
    std::optional<T> get(std::string_view key) const {
        if constexpr (std::is_same_v<T, Bytes>) {
            return data(key);
        } else {
            auto v = value(key);
            if (!v) return std::nullopt;
            if (auto* p = std::get_if<T>(&*v)) return std::move(*p);
            return std::nullopt;
        }
    }
};

}  // namespace bellwick
