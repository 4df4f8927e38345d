#pragma once

// Insertion-deletion distance m + n - 2 * LCS with bit-parallel rows: each
// text token updates a column of the longest-common-subsequence table 64
// pattern positions at a time, with one addition per word. O(n) time for a
// pattern of at most 64 tokens, O(n * w) over w blocks of 64 otherwise (w
// limited to the band of a bound), O(m) memory.

#include <cstddef>
#include <cstdint>

#include "score/pattern_bits.hpp"

namespace sorvik::score {

// m + n - 2 * LCS for a pattern of 1..64 tokens and a text of n tokens.
template <typename Token>
std::size_t indel_word(const PatternWord& pattern, std::size_t m, const Token* text, std::size_t n) noexcept;

// m + n - 2 * LCS for a pattern of m >= 1 tokens and a text of n >= m
// tokens, computed in the band of a bound k with n - m <= k <= m + n: exact
// when the distance is at most k, otherwise some value above k.
std::size_t indel_blocks(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
                         std::size_t k);

}  // namespace sorvik::score
