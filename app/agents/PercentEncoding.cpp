/*
 * Converts between raw bytes and their %XX form, with one test for unreserved bytes shared by
 * decoding, encoding and the size count.
 */
#include "agents/PercentEncoding.h"

#include "settings/HexDigit.h"

namespace bellwick {

bool isUnreservedByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '~' || c == '-';
}

std::optional<std::string> percentDecoded(std::string_view text, bool onlyUnreserved) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%') {
            if (onlyUnreserved && !isUnreservedByte(c)) return std::nullopt;
            out.push_back(c);
            continue;
        }
        // Both digits must lie inside the text: "%4" is refused, while "%2F" gives 2 * 16 + 15 =
        // 47, a slash.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

void percentEncode(std::string_view bytes, std::string& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        if (isUnreservedByte(c)) {
            out.push_back(c);
            continue;
        }
        // char may be signed, and a negative value would index outside the digits; as unsigned,
        // 0xE9 splits into 14 and 9, giving "%E9".
        const auto byte = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(hex[byte >> 4]);
        out.push_back(hex[byte & 0x0F]);
    }
}

// Must use the same test as percentEncode, or the two disagree: "a b" counts 1 + 3 + 1 = 5.
std::size_t percentEncodedSize(std::string_view bytes) {
    std::size_t size = 0;
    for (const char c : bytes) size += isUnreservedByte(c) ? 1 : 3;
    return size;
}

}  // namespace bellwick
