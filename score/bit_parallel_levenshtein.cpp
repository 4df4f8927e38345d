// Unit-cost edit distance with bit-parallel rows; see bit_parallel_levenshtein.hpp.
//
// Row i of a column holds D[i][j], the distance between the first i pattern
// tokens and the first j text tokens. Bit i - 1 of VP / VN says that
// D[i][j] - D[i - 1][j] is +1 / -1, of HP / HN that D[i][j] - D[i][j - 1] is
// +1 / -1 (0 otherwise). One text token turns the vectors of column j - 1
// into those of column j with a handful of word operations, the addition
// carrying the effect of a match down the rows.

#include "bit_parallel_levenshtein.hpp"

#include <vector>

#include "distance_band.hpp"

namespace sorvik::score {

namespace {

// The vertical differences of one block of 64 rows.
struct Block {
    std::uint64_t vp;
    std::uint64_t vn;
};

// Advances one block by one text token: `eq` is the token's match mask,
// hp_in / hn_in (0 or 1) the horizontal difference of the row above the
// block, replaced by that of the block's row `bottom` (a one-bit mask).
// Returns the change of the bottom row's value.
inline int advance(Block& block, std::uint64_t eq, std::uint64_t& hp_carry, std::uint64_t& hn_carry,
                   std::uint64_t bottom) noexcept {
    const std::uint64_t vp = block.vp;
    const std::uint64_t vn = block.vn;
    const std::uint64_t x = eq | hn_carry;
    const std::uint64_t d0 = (((x & vp) + vp) ^ vp) | x | vn;
    std::uint64_t hp = vn | ~(d0 | vp);
    std::uint64_t hn = d0 & vp;
    const std::uint64_t hp_out = (hp & bottom) != 0;
    const std::uint64_t hn_out = (hn & bottom) != 0;
    hp = (hp << 1) | hp_carry;
    hn = (hn << 1) | hn_carry;
    block.vp = hn | ~(d0 | hp);
    block.vn = hp & d0;
    hp_carry = hp_out;
    hn_carry = hn_out;
    return static_cast<int>(hp_out) - static_cast<int>(hn_out);
}

}  // namespace

// One word needs no carries, and its next vp is written so that it waits on
// fewer operations after d0: with x = (hp << 1) | 1 and hp = vn | ~(d0 | vp),
// ~x = (~vn & (d0 | vp)) << 1, so vp' = (hn << 1) | ~(d0 | x) becomes
// (hn << 1) | (~d0 & ((~vn & (d0 | vp)) << 1)). A short call is this chain.
template <typename Token>
std::size_t levenshtein_word(const PatternWord& pattern, std::size_t m, const Token* text, std::size_t n) noexcept {
    std::uint64_t vp = ~std::uint64_t{0};
    std::uint64_t vn = 0;
    const std::uint64_t bottom = std::uint64_t{1} << (m - 1);
    std::size_t score = m;
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint64_t eq = pattern.get(text[j]);
        const std::uint64_t d0 = (((eq & vp) + vp) ^ vp) | eq | vn;
        const std::uint64_t d0_or_vp = d0 | vp;
        const std::uint64_t hp = vn | ~d0_or_vp;
        const std::uint64_t hn = d0 & vp;
        score += (hp & bottom) != 0;
        score -= (hn & bottom) != 0;
        // Row 0 grows by one per column: +1 enters from above.
        const std::uint64_t next_vp = (hn << 1) | (~d0 & ((~vn & d0_or_vp) << 1));
        vn = ((hp << 1) | 1) & d0;
        vp = next_vp;
    }
    return score;
}

template std::size_t levenshtein_word(const PatternWord&, std::size_t, const std::uint32_t*, std::size_t) noexcept;
template std::size_t levenshtein_word(const PatternWord&, std::size_t, const char16_t*, std::size_t) noexcept;

std::size_t levenshtein_blocks(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
                               std::size_t k) {
    const std::size_t words = pattern.words();
    const std::uint64_t last_bottom = std::uint64_t{1} << ((m - 1) % 64);
    constexpr std::uint64_t FULL_BOTTOM = std::uint64_t{1} << 63;
    const DistanceBand band(m, n, k);
    std::vector<Block> blocks(words, Block{~std::uint64_t{0}, 0});
    // The value of each block's bottom row in the current column. Block 0
    // holds column 0 exactly; the others are set when they join the band.
    std::vector<std::size_t> bottom_score(words, 0);
    bottom_score[0] = words == 1 ? m : 64;
    std::size_t last = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        const std::size_t new_last = band.last_block(j);
        for (; last < new_last; ++last) {
            const std::size_t b = last + 1;
            blocks[b] = Block{~std::uint64_t{0}, 0};
            bottom_score[b] = bottom_score[b - 1] + (b + 1 == words ? m - 64 * b : 64);
        }
        std::uint64_t hp_carry = 1;
        std::uint64_t hn_carry = 0;
        for_each_block_mask(pattern.get(text[j - 1]), band.first_block(j), last,
                            [&](std::size_t b, std::uint64_t eq) {
                                const std::uint64_t bottom = b + 1 == words ? last_bottom : FULL_BOTTOM;
                                bottom_score[b] += advance(blocks[b], eq, hp_carry, hn_carry, bottom);
                            });
    }
    return bottom_score[words - 1];
}

}  // namespace sorvik::score
