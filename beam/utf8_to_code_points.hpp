#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvik::beam {

// The strict UTF-8 decoder of the cores. A text that cannot be decoded (a byte
// that cannot begin a sequence, a sequence cut short by the end of the text or
// continued by a byte that is no continuation byte, an overlong form, a
// surrogate, or a value above 0x10FFFF) throws std::runtime_error("bad
// conversion"). Plain C++, so that native tests and fuzzers can use it
// without a host.

[[noreturn]] inline void throw_bad_conversion() { throw std::runtime_error("bad conversion"); }

// The code point that starts at bytes[p] (p < bytes.size()); advances p past
// its encoding.
inline char32_t decode_code_point(std::string_view bytes, std::size_t& p) {
    const auto lead = static_cast<unsigned char>(bytes[p]);
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;  // below it the form is overlong
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        throw_bad_conversion();
    }
    if (bytes.size() - p < length) {
        throw_bad_conversion();
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(bytes[p + k]);
        if ((byte & 0xC0) != 0x80) {
            throw_bad_conversion();
        }
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        throw_bad_conversion();
    }
    p += length;
    return value;
}

// Standard UTF-8 to UTF-32 decoding, one code point per encoded character;
// linear in the bytes.
std::u32string utf8_to_code_points(std::string_view bytes);

}  // namespace sorvik::beam
