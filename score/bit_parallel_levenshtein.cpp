// Unit-cost edit distance with bit-parallel rows; see bit_parallel_levenshtein.hpp.
//
// Row i of a column holds D[i][j], the distance between the first i pattern
// tokens and the first j text tokens. Bit i - 1 of VP / VN says that
// D[i][j] - D[i - 1][j] is +1 / -1, of HP / HN that D[i][j] - D[i][j - 1] is
// +1 / -1 (0 otherwise). One text token turns the vectors of column j - 1
// into those of column j with a handful of word operations, the addition
// carrying the effect of a match down the rows.

#include "bit_parallel_levenshtein.hpp"

#include <cstddef>
#include <vector>

#include "popcount.hpp"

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

// Only the entries of the text's and the pattern's tokens are cleared, as
// PatternWord does: the others are never read.
std::size_t levenshtein_two_words(const std::uint32_t* pattern, std::size_t m, const std::uint32_t* text,
                                  std::size_t n) noexcept {
    constexpr std::size_t DIRECT = 256;
    constexpr std::uint64_t FULL_BOTTOM = std::uint64_t{1} << 63;
    std::uint64_t masks[DIRECT][2];
    for (std::size_t j = 0; j < n; ++j) {
        if (text[j] < DIRECT) {
            masks[text[j]][0] = 0;
            masks[text[j]][1] = 0;
        }
    }
    for (std::size_t i = 0; i < m; ++i) {
        masks[pattern[i]][0] = 0;
        masks[pattern[i]][1] = 0;
    }
    for (std::size_t i = 0; i < m; ++i) {
        masks[pattern[i]][i / 64] |= std::uint64_t{1} << (i % 64);
    }
    const std::uint64_t last_bottom = std::uint64_t{1} << ((m - 1) % 64);
    Block low{~std::uint64_t{0}, 0};
    Block high{~std::uint64_t{0}, 0};
    std::ptrdiff_t score = static_cast<std::ptrdiff_t>(m);
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t token = text[j];
        // A text token from 256 on is in no pattern of tokens below 256.
        const std::uint64_t eq_low = token < DIRECT ? masks[token][0] : 0;
        const std::uint64_t eq_high = token < DIRECT ? masks[token][1] : 0;
        // Row 0 grows by one per column: +1 enters the low block from above.
        std::uint64_t hp_carry = 1;
        std::uint64_t hn_carry = 0;
        advance(low, eq_low, hp_carry, hn_carry, FULL_BOTTOM);
        score += advance(high, eq_high, hp_carry, hn_carry, last_bottom);
    }
    return static_cast<std::size_t>(score);
}

template std::size_t levenshtein_word(const PatternWord&, std::size_t, const std::uint32_t*, std::size_t) noexcept;
template std::size_t levenshtein_word(const PatternWord&, std::size_t, const char16_t*, std::size_t) noexcept;

// The band follows the scores rather than the diagonal alone. A cell [i][j]
// on an alignment of cost at most k has D[i][j] + |(n - j) - (m - i)| <= k
// (what is left over on one side must still be inserted or deleted). Within
// a block the rows differ by at most 1, so its bottom value S bounds every
// row i from below by S - (bottom - i); a block whose rows all fail the test
// that way holds no cell of such an alignment in this column, and is dropped
// when it is the first or the last one of the band. A path that leaves the
// band's last block downwards does so from its bottom row, at a cost of at
// least S from there on (costs never fall along a path), so the next block
// joins when S plus what the lengths then leave over is at most k. A joining
// block starts as if its rows were reached from the row above by deletions,
// a block below a dropped one takes the row above it as reached by an
// insertion: both are costs of real alignments, so no cell is ever
// under-estimated, and the cells of a cheapest alignment, all kept when its
// cost is at most k, come out exact.
//
// Only the two ends of the band keep a score, the bottom values of the
// first and the last block, each changed by the carry out of its block; a
// neighbour's bottom is found from its vertical differences when an end
// moves, so the inner loop is the carry chain alone. Without a band
// (BANDED false) every block is updated in every column and k is unused.
namespace {

// Columns between two looks at the ends of the band.
constexpr std::size_t DROP_EVERY = 4;

template <bool BANDED>
std::size_t levenshtein_columns(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
                                std::size_t k, std::size_t* columns) {
    using Cost = std::ptrdiff_t;
    const std::size_t words = pattern.words();
    const std::size_t last_word = words - 1;
    const std::uint64_t last_bottom = std::uint64_t{1} << ((m - 1) % 64);
    const std::uint64_t last_rows = last_bottom | (last_bottom - 1);
    constexpr std::uint64_t FULL_BOTTOM = std::uint64_t{1} << 63;
    const Cost bound = static_cast<Cost>(k);
    std::vector<Block> blocks(words, Block{~std::uint64_t{0}, 0});
    const auto bottom_row = [&](std::size_t b) { return static_cast<Cost>(b == last_word ? m : 64 * (b + 1)); };
    const auto bottom_bit = [&](std::size_t b) { return b == last_word ? last_bottom : FULL_BOTTOM; };
    // The sum of block b's vertical differences: its bottom row less the row above it.
    const auto rise = [&](std::size_t b) {
        const std::uint64_t rows = b == last_word ? last_rows : ~std::uint64_t{0};
        return static_cast<Cost>(popcount64(blocks[b].vp & rows)) - popcount64(blocks[b].vn & rows);
    };
    // The least cost of an alignment through any row of block b in column
    // j, as far as its bottom value s tells.
    const auto least_through = [&](std::size_t b, std::size_t j, Cost s) {
        const Cost rows = bottom_row(b) - static_cast<Cost>(64 * b);
        const Cost left_over = static_cast<Cost>(n - j) - (static_cast<Cost>(m) - bottom_row(b));
        return left_over < rows ? s - left_over : s + left_over - 2 * (rows - 1);
    };
    // Whether a path may leave block b's bottom row (value s in column j)
    // for the block below, in this column or the next, within the bound.
    const auto joins = [&](std::size_t b, std::size_t j, Cost s) {
        const Cost left_over = static_cast<Cost>(n - j) - (static_cast<Cost>(m) - bottom_row(b) - 1);
        const Cost abs_left_over = left_over < 0 ? -left_over : left_over;
        return s + (abs_left_over > 0 ? abs_left_over - 1 : 0) <= bound;
    };
    // Row 0 is exact (D[0][j] = j) and lies above every block: while a path
    // through it may stay within the bound, it may still come down into
    // block 0, which therefore stays.
    const auto row_zero_open = [&](std::size_t j) {
        const Cost left_over = static_cast<Cost>(n - j) - static_cast<Cost>(m);
        return static_cast<Cost>(j) + (left_over < 0 ? -left_over : left_over) <= bound;
    };
    std::size_t first = 0;
    std::size_t last = 0;
    // Column 0 is exact: D[i][0] = i.
    while (last < last_word &&
           (!BANDED || least_through(last + 1, 0, bottom_row(last + 1)) <= bound || joins(last, 0, bottom_row(last)))) {
        ++last;
    }
    Cost first_score = bottom_row(0);
    Cost last_score = bottom_row(last);
    for (std::size_t j = 1; j <= n; ++j) {
        const PatternBlocks::Masks masks = pattern.get(text[j - 1]);
        std::uint64_t hp_carry = 1;
        std::uint64_t hn_carry = 0;
        first_score += advance(blocks[first], block_mask(masks, first), hp_carry, hn_carry, bottom_bit(first));
        if (first < last) {
            for_each_block_mask(masks, first + 1, last < last_word ? last : last - 1,
                                [&](std::size_t b, std::uint64_t eq) {
                                    advance(blocks[b], eq, hp_carry, hn_carry, FULL_BOTTOM);
                                });
            if (last == last_word) {
                advance(blocks[last], block_mask(masks, last), hp_carry, hn_carry, last_bottom);
            }
        }
        last_score += static_cast<Cost>(hp_carry) - static_cast<Cost>(hn_carry);
        if (!BANDED) {
            continue;
        }
        // The last block goes when it holds no such cell in this column and
        // no path can enter it from the block above in the next one; if none
        // goes, blocks join below while a path may enter them (the carries
        // are the last block's change).
        // Blocks are dropped every few columns only (keeping one longer is
        // always sound), joined in every column (missing one is not).
        const bool drop = j % DROP_EVERY == 0 || j == n;
        bool dropped = false;
        while (drop && last > first && least_through(last, j, last_score) > bound) {
            const Cost above = last_score - rise(last);
            if (joins(last - 1, j, above)) break;
            last_score = above;
            --last;
            dropped = true;
        }
        while (!dropped && last < last_word && joins(last, j, last_score)) {
            const Cost before = last_score - (static_cast<Cost>(hp_carry) - static_cast<Cost>(hn_carry));
            ++last;
            blocks[last] = Block{~std::uint64_t{0}, 0};
            last_score = before + bottom_row(last) - bottom_row(last - 1);
            last_score += advance(blocks[last], block_mask(masks, last), hp_carry, hn_carry, bottom_bit(last));
        }
        if (!drop) {
            continue;
        }
        while (first < last && (first > 0 || !row_zero_open(j)) && least_through(first, j, first_score) > bound) {
            ++first;
            first_score += rise(first);
        }
        if (first == last && (first > 0 || !row_zero_open(j)) && least_through(first, j, last_score) > bound) {
            if (columns != nullptr) *columns = j;
            return k + 1;
        }
    }
    if (columns != nullptr) *columns = n;
    return last == last_word ? static_cast<std::size_t>(last_score) : k + 1;
}

}  // namespace

std::size_t levenshtein_blocks(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
                               std::size_t k, std::size_t* columns) {
    return levenshtein_columns<true>(pattern, m, text, n, k, columns);
}

std::size_t levenshtein_full_blocks(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text,
                                    std::size_t n) {
    return levenshtein_columns<false>(pattern, m, text, n, 0, nullptr);
}

}  // namespace sorvik::score
