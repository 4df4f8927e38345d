#pragma once

#include <cstdint>
#include <vector>

#include "token_sequence.hpp"

namespace sorvik {

// Both token sequences of one matrix computation with every distinct token
// replaced by a small integer id, so that the matrix loop compares integers
// instead of byte strings. Equal tokens get equal ids across both sequences.
struct TokenIds {
    std::vector<std::int32_t> ref;
    std::vector<std::int32_t> hyp;
    // is_delimiter of each id's token, indexed by id.
    std::vector<std::uint8_t> delimiter_by_id;
};

// Interns the tokens of `ref` and `hyp`. Linear in the total token bytes.
TokenIds intern_tokens(const TokenSequence& ref, const TokenSequence& hyp);

}  // namespace sorvik
