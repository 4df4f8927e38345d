// Decodes UTF-8 into code points (utf8_to_code_points.hpp); linear in the bytes.
#include "utf8_to_code_points.hpp"

#include <stdexcept>

namespace sorvik {

namespace {

[[noreturn]] void bad_conversion() {
    throw std::runtime_error("bad conversion");
}

bool is_continuation(unsigned char byte) noexcept {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::u32string utf8_to_code_points(std::string_view bytes) {
    std::u32string code_points;
    code_points.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            code_points.push_back(lead);
            ++i;
            continue;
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
            bad_conversion();
        }
        if (n - i < length) {
            bad_conversion();
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            if (!is_continuation(byte)) {
                bad_conversion();
            }
            value = (value << 6) | (byte & 0x3F);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            bad_conversion();
        }
        code_points.push_back(value);
        i += length;
    }
    return code_points;
}

}  // namespace sorvik
