/*
 * Tests a decoder against two helpers written independently of it: a validator that decides
 * beforehand whether the bytes must be accepted, and an encoder that turns decoded code points
 * back into bytes. The validator's verdict is compared with whether the decoder threw. A correct
 * refusal ends the case normally, while each disagreement becomes a std::logic_error.
 */
#pragma once

// One fuzz case of utf8_to_code_points on arbitrary bytes: the input must be
// refused with "bad conversion" exactly when it is not well-formed UTF-8 (by
// the byte-range table of well-formed sequences), and otherwise decode to
// code points that encode back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "beam/utf8_to_code_points.hpp"

namespace sorvik::fuzz {

using beam::utf8_to_code_points;

// Well-formedness by the table of allowed byte ranges per position.
inline bool is_well_formed_utf8(std::string_view text) {
    auto in = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        // Only the second byte's range depends on the lead byte. Raising lo1 after E0 and F0 shuts
        // out overlong forms, lowering hi1 after ED shuts out surrogates, and lowering it after F4
        // stops at U+10FFFF. ED A0 80, for example, fails at k == 1 because A0 is above 9F.
        unsigned lo1 = 0x80, hi1 = 0xBF;
        // clang-format off
        // clang-format off
        if (b0 <= 0x7F) length = 1;
        else if (in(b0, 0xC2, 0xDF)) length = 2;
        else if (b0 == 0xE0) { length = 3; lo1 = 0xA0; }
        else if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) length = 3;
        else if (b0 == 0xED) { length = 3; hi1 = 0x9F; }
        else if (b0 == 0xF0) { length = 4; lo1 = 0x90; }
        else if (in(b0, 0xF1, 0xF3)) length = 4;
        else if (b0 == 0xF4) { length = 4; hi1 = 0x8F; }
        else return false;
        // clang-format on
        // clang-format on
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? !in(b, lo1, hi1) : !in(b, 0x80, 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// Picks the shortest form by magnitude, so U+20AC becomes E2 82 AC. It does not check its input:
// surrogates and values above U+10FFFF must be excluded by the caller.
inline std::string encode_utf8(const std::u32string& code_points) {
    std::string out;
    for (const char32_t c : code_points) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

inline void run_utf8_to_code_points_case(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool well_formed = is_well_formed_utf8(text);
    std::u32string code_points;
    try {
        code_points = utf8_to_code_points(text);
    } catch (const std::runtime_error& e) {
        // A refusal passes only for ill-formed input and with this exact message.
        if (well_formed || std::string(e.what()) != "bad conversion") {
            throw std::logic_error(std::string("decoding failed with \"") + e.what() + "\"");
        }
        return;
    }
    if (!well_formed) {
        throw std::logic_error("ill-formed UTF-8 was decoded");
    }
    for (const char32_t c : code_points) {
        // Must precede the round trip, which can miss stray high bits because the encoder's cast
        // to char drops them: 0x04010000 would encode as F0 90 80 80, just like U+10000.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            throw std::logic_error("decoded a value that is no Unicode scalar value");
        }
    }
    if (encode_utf8(code_points) != text) {
        throw std::logic_error("decoded code points do not encode back to the input");
    }
}

}  // namespace sorvik::fuzz
