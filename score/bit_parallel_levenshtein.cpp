// Unit-cost edit distance with bit-parallel rows; see bit_parallel_levenshtein.hpp.
//
// Row i of a column holds D[i][j], the distance between the first i pattern
// tokens and the first j text tokens. Bit i - 1 of VP / VN says that
// D[i][j] - D[i - 1][j] is +1 / -1, of HP / HN that D[i][j] - D[i][j - 1] is
// +1 / -1 (0 otherwise). One text token turns the vectors of column j - 1
// into those of column j with a handful of word operations, the addition
// carrying the effect of a match down the rows.

#include "score/bit_parallel_levenshtein.hpp"

#include <cstddef>
#include <vector>

#include "score/bit_parallel_step.hpp"
#include "score/popcount.hpp"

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

// One word needs no carries: the step of bit_parallel_step.hpp.
template <typename Token>
std::size_t levenshtein_word(const PatternWord& pattern, std::size_t m, const Token* text, std::size_t n) noexcept {
    const std::uint64_t bottom = std::uint64_t{1} << (m - 1);
    WordColumn<std::uint64_t> column;
    column.start(m);
    for (std::size_t j = 0; j < n; ++j) {
        column.step<true>(pattern.get(text[j]), bottom);
    }
    return static_cast<std::size_t>(column.score);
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

using Cost = std::ptrdiff_t;

// Where the rows of a pattern of m tokens lie in its blocks, and what the
// bound k allows of a text of n tokens.
struct BandGeometry {
    static constexpr std::uint64_t FULL_BOTTOM = std::uint64_t{1} << 63;

    std::size_t m;
    std::size_t n;
    Cost bound;
    std::size_t last_word;
    std::uint64_t last_bottom;
    std::uint64_t last_rows;

    BandGeometry(std::size_t m, std::size_t n, std::size_t k, std::size_t words)
        : m(m), n(n), bound(static_cast<Cost>(k)), last_word(words - 1),
          last_bottom(std::uint64_t{1} << ((m - 1) % 64)), last_rows(last_bottom | (last_bottom - 1)) {}

    Cost bottom_row(std::size_t b) const { return static_cast<Cost>(b == last_word ? m : 64 * (b + 1)); }
    std::uint64_t bottom_bit(std::size_t b) const { return b == last_word ? last_bottom : FULL_BOTTOM; }

    // The sum of block b's vertical differences: its bottom row less the row above it.
    Cost rise(const std::vector<Block>& blocks, std::size_t b) const {
        const std::uint64_t rows = b == last_word ? last_rows : ~std::uint64_t{0};
        return static_cast<Cost>(popcount64(blocks[b].vp & rows)) - popcount64(blocks[b].vn & rows);
    }

    // The least cost of an alignment through any row of block b in column
    // j, as far as its bottom value s tells.
    Cost least_through(std::size_t b, std::size_t j, Cost s) const {
        const Cost rows = bottom_row(b) - static_cast<Cost>(64 * b);
        const Cost left_over = static_cast<Cost>(n - j) - (static_cast<Cost>(m) - bottom_row(b));
        return left_over < rows ? s - left_over : s + left_over - 2 * (rows - 1);
    }

    // Whether a path may leave block b's bottom row (value s in column j)
    // for the block below, in this column or the next, within the bound.
    bool joins(std::size_t b, std::size_t j, Cost s) const {
        const Cost left_over = static_cast<Cost>(n - j) - (static_cast<Cost>(m) - bottom_row(b) - 1);
        const Cost abs_left_over = left_over < 0 ? -left_over : left_over;
        return s + (abs_left_over > 0 ? abs_left_over - 1 : 0) <= bound;
    }

    // Row 0 is exact (D[0][j] = j) and lies above every block: while a path
    // through it may stay within the bound, it may still come down into
    // block 0, which therefore stays.
    bool row_zero_open(std::size_t j) const {
        const Cost left_over = static_cast<Cost>(n - j) - static_cast<Cost>(m);
        return static_cast<Cost>(j) + (left_over < 0 ? -left_over : left_over) <= bound;
    }
};

// The blocks of the band, first..last, and the bottom value of each end.
struct BandEnds {
    std::size_t first;
    std::size_t last;
    Cost first_score;
    Cost last_score;
};

// Column 0 is exact: D[i][0] = i. Blocks join while a path may enter them.
template <bool BANDED>
BandEnds first_band(const BandGeometry& g) {
    std::size_t last = 0;
    while (last < g.last_word && (!BANDED || g.least_through(last + 1, 0, g.bottom_row(last + 1)) <= g.bound ||
                                  g.joins(last, 0, g.bottom_row(last)))) {
        ++last;
    }
    return {0, last, g.bottom_row(0), g.bottom_row(last)};
}

// Advances the band's blocks by one text token; the carries are left as
// the last block's change.
inline void advance_band(std::vector<Block>& blocks, const PatternBlocks::Masks& masks, const BandGeometry& g,
                         BandEnds& ends, std::uint64_t& hp_carry, std::uint64_t& hn_carry) {
    const std::size_t first = ends.first;
    const std::size_t last = ends.last;
    ends.first_score += advance(blocks[first], block_mask(masks, first), hp_carry, hn_carry, g.bottom_bit(first));
    if (first < last) {
        for_each_block_mask(masks, first + 1, last < g.last_word ? last : last - 1,
                            [&](std::size_t b, std::uint64_t eq) {
                                advance(blocks[b], eq, hp_carry, hn_carry, BandGeometry::FULL_BOTTOM);
                            });
        if (last == g.last_word) {
            advance(blocks[last], block_mask(masks, last), hp_carry, hn_carry, g.last_bottom);
        }
    }
    ends.last_score += static_cast<Cost>(hp_carry) - static_cast<Cost>(hn_carry);
}

// The last block goes when it holds no such cell in column j and no path
// can enter it from the block above in the next one (only when `drop`:
// keeping one longer is always sound); if none goes, blocks join below
// while a path may enter them (missing one is not sound, so this runs in
// every column). The carries are the last block's change.
inline void move_last(std::vector<Block>& blocks, const PatternBlocks::Masks& masks, const BandGeometry& g,
                      BandEnds& ends, std::size_t j, bool drop, std::uint64_t& hp_carry, std::uint64_t& hn_carry) {
    bool dropped = false;
    while (drop && ends.last > ends.first && g.least_through(ends.last, j, ends.last_score) > g.bound) {
        const Cost above = ends.last_score - g.rise(blocks, ends.last);
        if (g.joins(ends.last - 1, j, above)) break;
        ends.last_score = above;
        --ends.last;
        dropped = true;
    }
    while (!dropped && ends.last < g.last_word && g.joins(ends.last, j, ends.last_score)) {
        const Cost before = ends.last_score - (static_cast<Cost>(hp_carry) - static_cast<Cost>(hn_carry));
        const std::size_t last = ++ends.last;
        blocks[last] = Block{~std::uint64_t{0}, 0};
        ends.last_score = before + g.bottom_row(last) - g.bottom_row(last - 1);
        ends.last_score += advance(blocks[last], block_mask(masks, last), hp_carry, hn_carry, g.bottom_bit(last));
    }
}

// Drops first blocks that hold no cell of an alignment within the bound in
// column j; returns false when none is left, no such alignment remaining.
inline bool move_first(const std::vector<Block>& blocks, const BandGeometry& g, BandEnds& ends, std::size_t j) {
    while (ends.first < ends.last && (ends.first > 0 || !g.row_zero_open(j)) &&
           g.least_through(ends.first, j, ends.first_score) > g.bound) {
        ++ends.first;
        ends.first_score += g.rise(blocks, ends.first);
    }
    return !(ends.first == ends.last && (ends.first > 0 || !g.row_zero_open(j)) &&
             g.least_through(ends.first, j, ends.last_score) > g.bound);
}

template <bool BANDED>
std::size_t levenshtein_columns(const PatternBlocks& pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
                                std::size_t k, std::size_t* columns) {
    const BandGeometry g(m, n, k, pattern.words());
    std::vector<Block> blocks(pattern.words(), Block{~std::uint64_t{0}, 0});
    BandEnds ends = first_band<BANDED>(g);
    for (std::size_t j = 1; j <= n; ++j) {
        const PatternBlocks::Masks masks = pattern.get(text[j - 1]);
        std::uint64_t hp_carry = 1;
        std::uint64_t hn_carry = 0;
        advance_band(blocks, masks, g, ends, hp_carry, hn_carry);
        if (!BANDED) {
            continue;
        }
        // The ends are looked at every few columns only.
        const bool drop = j % DROP_EVERY == 0 || j == n;
        move_last(blocks, masks, g, ends, j, drop, hp_carry, hn_carry);
        if (drop && !move_first(blocks, g, ends, j)) {
            if (columns != nullptr) *columns = j;
            return k + 1;
        }
    }
    if (columns != nullptr) *columns = n;
    return ends.last == g.last_word ? static_cast<std::size_t>(ends.last_score) : k + 1;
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
