#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bellwick {

// A random (version 4) UUID in its 36-character hyphenated form.
class Uuid {
  public:
    static Uuid random();
    static std::optional<Uuid> parse(std::string_view text);
    std::string string() const;  // upper-case hex, as stored
    bool operator==(const Uuid&) const = default;

  private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace bellwick
