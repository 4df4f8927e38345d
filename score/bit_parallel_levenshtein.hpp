#pragma once

// Unit-cost edit distance with bit-parallel rows: each text token updates a
// column of the dynamic programme 64 pattern positions at a time, as vertical
// and horizontal differences of +1 / -1 held in bit vectors. O(n) time for a
// pattern of at most 64 tokens, O(n * w) over w blocks of 64 otherwise (w
// limited to the band of a bound), O(m) memory.

#include <cstddef>
#include <cstdint>

#include "score/pattern_bits.hpp"

namespace sorvik::score {

// The distance between a pattern of 1..64 tokens and a text.
template <typename Token>
std::size_t levenshtein_word(const PatternWord& pattern, std::size_t m, const Token* text, std::size_t n) noexcept;

// The distance between a pattern of 65..128 tokens, every one below 256, and
// a text: two words of masks looked up directly, no band, no allocation (the
// short word arrays' case, whose tokens are small codes).
std::size_t levenshtein_two_words(const std::uint32_t* pattern, std::size_t m, const std::uint32_t* text,
                                  std::size_t n) noexcept;

// The distance between a pattern of m >= 1 tokens (any length) and a text of
// n >= m tokens, computed in the band of a bound k with n - m <= k <= m + n:
// exact when the distance is at most k, otherwise some value above k.
// The band follows the scores column by column (Ukkonen's cut-off), so that
// a distance well below k touches a fraction of the blocks, and a pass stops
// once no alignment within k remains; `columns`, when given, receives the
// number of text tokens read (n when the pass went to the end).
std::size_t levenshtein_blocks(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
                               std::size_t k, std::size_t* columns = nullptr);

// The same over whole columns, for any m >= 1 and n: the exact distance.
std::size_t levenshtein_full_blocks(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text,
                                    std::size_t n);

}  // namespace sorvik::score
