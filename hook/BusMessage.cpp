/*
 * Marshals D-Bus messages into byte strings and does no I/O itself. Both public message builders
 * go through one routine that appends the fixed header, the header fields and an optional body of
 * string pairs to a single buffer. Lengths not known in advance are written as zero and patched
 * once the bytes they count are in place. Padding is measured from the start of the buffer, so a
 * message must begin in a fresh, empty writer.
 */
#include "BusMessage.h"

#include <initializer_list>
#include <utility>

namespace bellwick {
namespace {

enum class Type : std::uint8_t { methodCall = 1, signal = 4 };

enum class Field : std::uint8_t {
    path = 1,
    interface = 2,
    member = 3,
    destination = 6,
    signature = 8
};

class Writer {
  public:
    void align(std::size_t n) {
        while (bytes_.size() % n != 0) bytes_.push_back('\0');
    }
    void byte(std::uint8_t b) { bytes_.push_back(static_cast<char>(b)); }
    // Shifts the bytes out lowest first, so the result is little-endian whatever the host's own
    // order.
    void uint32(std::uint32_t v) {
        align(4);
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Overwrites four bytes already written and adds no padding; the caller must pass the offset
    // of the number itself.
    void patchUint32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>(v >> (8 * i));
    }
    // The length leaves out the closing NUL: "host" becomes 4 0 0 0, the four letters, then 0.
    void string(std::string_view s) {
        uint32(static_cast<std::uint32_t>(s.size()));
        bytes_.append(s);
        bytes_.push_back('\0');
    }
    // A signature: one length byte, the codes, a NUL.
    void signature(std::string_view codes) {
        byte(static_cast<std::uint8_t>(codes.size()));
        bytes_.append(codes);
        bytes_.push_back('\0');
    }
    std::size_t size() const { return bytes_.size(); }
    std::string take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

struct HeaderField {
    Field field;
    char type;  // 'o' object path, 's' string or 'g' signature
    std::string_view value;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// a{ss}: the array's byte length, then each pair on an 8-byte boundary. The length counts from
// the first pair's boundary, which comes even when there is no pair.
void pairs(Writer& w, const Pairs& body) {
    w.uint32(0);
    // Taken after the write, since the write may pad first; an offset taken before it could point
    // at the padding.
    const std::size_t lengthAt = w.size() - 4;
    w.align(8);
    const std::size_t start = w.size();
    for (const auto& [key, value] : body) {
        w.align(8);
        w.string(key);
        w.string(value);
    }
    // For the one pair "host" and "a" this is 18: 9 bytes of key, 3 of padding, 6 of value.
    w.patchUint32(lengthAt, static_cast<std::uint32_t>(w.size() - start));
}

std::string message(Type type, std::uint32_t serial, std::initializer_list<HeaderField> fields,
                    const Pairs* body = nullptr) {
    Writer w;
    w.byte('l');  // little-endian
    w.byte(static_cast<std::uint8_t>(type));
    w.byte(0);    // flags
    w.byte(1);    // protocol version
    w.uint32(0);  // body length
    w.uint32(serial);
    // Twelve bytes are written by now, already a multiple of four, so no padding can come between
    // this offset and the number.
    const std::size_t lengthAt = w.size();
    w.uint32(0);  // header field array length, patched below
    w.align(8);
    const std::size_t start = w.size();
    auto field = [&w](Field code, char type, std::string_view value) {
        w.align(8);
        w.byte(static_cast<std::uint8_t>(code));
        w.signature(std::string_view(&type, 1));
        if (type == 'g')
            w.signature(value);
        else
            w.string(value);
    };
    for (const auto& f : fields) field(f.field, f.type, f.value);
    if (body) field(Field::signature, 'g', "a{ss}");
    // Measured before the padding that follows, which the array length must not count.
    w.patchUint32(lengthAt, static_cast<std::uint32_t>(w.size() - start));
    w.align(8);  // the body starts on an 8-byte boundary
    const std::size_t bodyStart = w.size();
    if (body) pairs(w, *body);
    // The body length sits at offset 4, after the four single bytes; without a body it stays 0.
    w.patchUint32(4, static_cast<std::uint32_t>(w.size() - bodyStart));
    return w.take();
}

}  // namespace

std::string helloMessage(std::uint32_t serial) {
    return message(Type::methodCall, serial,
                   {{Field::path, 'o', "/org/freedesktop/DBus"},
                    {Field::interface, 's', "org.freedesktop.DBus"},
                    {Field::member, 's', "Hello"},
                    {Field::destination, 's', "org.freedesktop.DBus"}});
}

std::string signalMessage(std::uint32_t serial, std::string_view path, std::string_view interface,
                          std::string_view member, const Pairs& fields) {
    // An empty list becomes a null pointer, which leaves out both the signature field and the body
    // instead of sending an empty array.
    return message(Type::signal, serial,
                   {{Field::path, 'o', path},
                    {Field::interface, 's', interface},
                    {Field::member, 's', member}},
                   fields.empty() ? nullptr : &fields);
}

std::string hexEncode(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, because a byte of 0x80 or more in a signed char would give a negative index. The
    // text "10" gives "3130".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0f]);
    }
    return out;
}

}  // namespace bellwick
