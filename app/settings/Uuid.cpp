/*
 * Makes random UUIDs from a per-thread generator, and converts them to and from their hyphenated
 * hex text.
 */
#include "settings/Uuid.h"

#include <random>

#include "settings/HexDigit.h"

namespace bellwick {
namespace {

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid Uuid::random() {
    // Each thread seeds its own generator once, so no lock is needed; two 64-bit draws then fill
    // the 16 bytes.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    Uuid id;
    for (std::size_t i = 0; i < 16; i += 8) {
        auto r = rng();
        for (std::size_t j = 0; j < 8; ++j)
            id.bytes_[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
    }
    // The high four bits become 4, the version: 0xB7 turns into 0x47.
    id.bytes_[6] = static_cast<std::uint8_t>((id.bytes_[6] & 0x0f) | 0x40);
    // The top two bits become 10, the variant: 0xF3 turns into 0xB3.
    id.bytes_[8] = static_cast<std::uint8_t>((id.bytes_[8] & 0x3f) | 0x80);
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid id;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int hi = hexDigitValue(text[i]);
        int lo = hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0 || isHyphenPosition(i + 1)) return std::nullopt;
        id.bytes_[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return id;
}

std::string Uuid::string() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        // Counts bytes, not characters: before byte 6 stand twelve digits and one hyphen, so this
        // hyphen lands at position 13, where parse expects it.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0x0f]);
    }
    return out;
}

}  // namespace bellwick
