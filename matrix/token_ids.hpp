#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "matrix/token_sequence.hpp"

namespace sorvik::matrix {

// Both token sequences of one matrix computation with every token replaced by
// an integer id, so that the matrix loop compares integers instead of byte
// strings. Equal tokens get equal ids across both sequences, different tokens
// different ids.
struct TokenIds {
    std::vector<std::int32_t> ref;
    std::vector<std::int32_t> hyp;
};

// The range of the ids of interned tokens: above every packed one-, two- and
// three-byte code point (0x00-0x7F, 0xC000-0xDFFF, 0xE00000-0xEFFFFF), below
// the four-byte ones (0xF0000000-0xF7FFFFFF, negative as int32).
constexpr std::uint32_t FIRST_INTERNED_ID = 0x01000000u;
constexpr std::uint32_t LAST_INTERNED_ID = 0x7FFFFFFFu;

// Gives ids to the tokens of one computation. A token that is exactly one
// encoded code point (its lead byte announces its whole length) gets its
// bytes packed into an integer, without any table; every other token (empty,
// or several code points) gets the next id of a range that no packed code
// point can reach. So the code points of a text and whole-string tokens of the
// same bytes share ids, and a text can be split without making a string per
// code point.
class TokenInterner {
public:
    // The id of one whole token.
    std::int32_t id_of(std::string_view token);

    // Appends the ids of the code points of UTF-8 `text` to `ids`, split as
    // split_code_points does, with the same errors.
    static void append_code_points(std::string_view text, std::vector<std::int32_t>& ids);

    // True when the token of `id` is a delimiter: "<" or ">", each one
    // code point packed as its byte (delimiter_set.hpp).
    static bool is_delimiter_id(std::int32_t id) noexcept { return id == '<' || id == '>'; }

private:
    std::unordered_map<std::string, std::int32_t> interned_;
};

// Interns the tokens of `ref` and `hyp`. Linear in the total token bytes.
TokenIds intern_tokens(const TokenSequence& ref, const TokenSequence& hyp);

}  // namespace sorvik::matrix
