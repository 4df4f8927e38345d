/*
 * Walks the text from lead byte to lead byte, copying each sequence into its own token; empty text
 * gives no tokens.
 */
#include "matrix/split_code_points.hpp"

#include <stdexcept>

namespace sorvik::matrix {

TokenSequence split_code_points(std::string_view text) {
    TokenSequence tokens;
    std::size_t p = 0;
    while (p < text.size()) {
        const int length = utf8_sequence_length(static_cast<unsigned char>(text[p]));
        if (length == 0) {
            throw std::runtime_error("Invalid UTF-8 sequence");
        }
        // Must come before substr, which would quietly shorten a sequence that runs past the end.
        if (p + static_cast<std::size_t>(length) > text.size()) {
            throw std::runtime_error("Truncated UTF-8 sequence");
        }
        tokens.emplace_back(text.substr(p, static_cast<std::size_t>(length)));
        p += static_cast<std::size_t>(length);
    }
    return tokens;
}

}  // namespace sorvik::matrix
