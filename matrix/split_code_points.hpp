#pragma once

#include <string_view>

#include "matrix/token_sequence.hpp"

namespace sorvik::matrix {

// Splits UTF-8 text into one token per encoded code point, judged by the lead
// byte alone: 0x00-0x7F one byte, 0xC0-0xDF two, 0xE0-0xEF three, 0xF0-0xF7
// four. The bytes after a lead byte are not examined. Throws
// std::runtime_error("Invalid UTF-8 sequence") for a byte that cannot lead a
// sequence (0x80-0xBF, 0xF8-0xFF) and "Truncated UTF-8 sequence" when the text
// ends inside one; the lead byte is judged before the length.
TokenSequence split_code_points(std::string_view text);

// The length in bytes of the sequence led by `lead`, or 0 when `lead` cannot
// lead a sequence.
constexpr int utf8_sequence_length(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace sorvik::matrix
