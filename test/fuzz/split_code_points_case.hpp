#pragma once

// One fuzz case of split_code_points on arbitrary bytes: either the tokens
// are the input cut at sequence boundaries (each token as long as its lead
// byte says, concatenating to the input), or the failure is the one due at the
// first bad position: "Invalid UTF-8 sequence" for a byte that cannot lead,
// "Truncated UTF-8 sequence" for a sequence cut by the end of the text.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "matrix/split_code_points.hpp"

namespace sorvik::fuzz {

using matrix::split_code_points;
using matrix::TokenSequence;

// Sequence length by lead byte from the byte ranges; 0 for a byte that
// cannot lead.
inline std::size_t lead_length(unsigned char b) {
    if (b <= 0x7F) return 1;
    if (b >= 0xC0 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF7) return 4;
    return 0;
}

// The message split_code_points must fail with, or "" when it must succeed.
inline std::string expected_split_failure(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t length = lead_length(static_cast<unsigned char>(text[p]));
        if (length == 0) return "Invalid UTF-8 sequence";
        if (text.size() - p < length) return "Truncated UTF-8 sequence";
        p += length;
    }
    return "";
}

inline void run_split_code_points_case(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string expected = expected_split_failure(text);
    TokenSequence tokens;
    try {
        tokens = split_code_points(text);
    } catch (const std::runtime_error& e) {
        if (expected != e.what()) {
            throw std::logic_error(std::string("split failed with \"") + e.what() + "\", expected \"" + expected +
                                   "\"");
        }
        return;
    }
    if (!expected.empty()) {
        throw std::logic_error("split succeeded, expected \"" + expected + "\"");
    }
    std::string joined;
    for (const std::string& token : tokens) {
        if (token.empty() || token.size() != lead_length(static_cast<unsigned char>(token[0]))) {
            throw std::logic_error("token length does not match its lead byte");
        }
        joined += token;
    }
    if (joined != text) {
        throw std::logic_error("tokens do not concatenate to the input");
    }
}

}  // namespace sorvik::fuzz
