// Insertion-deletion distance through the longest common subsequence with
// bit-parallel rows; see bit_parallel_lcs.hpp.
//
// L[i][j] is the longest common subsequence of the first i pattern tokens and
// the first j text tokens. Bit i - 1 of S is 0 exactly when
// L[i][j] = L[i - 1][j] + 1, so L[m][j] is the number of zero bits. A text
// token with match mask eq turns S into (S + (S & eq)) | (S - (S & eq)); the
// carry out of a word's top bit is L[bottom][j] - L[bottom][j - 1] for its
// bottom row, and the carry into the next word. Bits above the pattern stay
// 1 (no token matches there), so a partial last word carries out of its top
// bit what its last row gains.

#include "score/bit_parallel_lcs.hpp"

#include <vector>

#include "score/bit_parallel_step.hpp"
#include "score/distance_band.hpp"
#include "score/popcount.hpp"

namespace sorvik::score {

template <typename Token>
std::size_t indel_word(const PatternWord& pattern, std::size_t m, const Token* text, std::size_t n) noexcept {
    std::uint64_t s = ~std::uint64_t{0};
    for (std::size_t j = 0; j < n; ++j) {
        indel_step(pattern.get(text[j]), s);
    }
    const std::uint64_t rows = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
    const std::size_t lcs = static_cast<std::size_t>(popcount64(~s & rows));
    return m + n - 2 * lcs;
}

template std::size_t indel_word(const PatternWord&, std::size_t, const std::uint32_t*, std::size_t) noexcept;
template std::size_t indel_word(const PatternWord&, std::size_t, const char16_t*, std::size_t) noexcept;

std::size_t indel_blocks(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
                         std::size_t k) {
    const std::size_t words = pattern.words();
    const DistanceBand band(m, n, k);
    std::vector<std::uint64_t> s(words, ~std::uint64_t{0});
    // L of each block's bottom row in the current column; a block that joins
    // the band starts with its rows equal to the row above it.
    std::vector<std::size_t> bottom_lcs(words, 0);
    std::size_t last = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        const std::size_t new_last = band.last_block(j);
        for (; last < new_last; ++last) {
            s[last + 1] = ~std::uint64_t{0};
            bottom_lcs[last + 1] = bottom_lcs[last];
        }
        std::uint64_t carry = 0;
        for_each_block_mask(pattern.get(text[j - 1]), band.first_block(j), last,
                            [&](std::size_t b, std::uint64_t eq) { bottom_lcs[b] += indel_step(eq, s[b], carry); });
    }
    return m + n - 2 * bottom_lcs[words - 1];
}

}  // namespace sorvik::score
