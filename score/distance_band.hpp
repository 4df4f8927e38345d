#pragma once

// The diagonal band of the dynamic programme that an alignment of cost at
// most k can cross, as the range of pattern blocks to update per text
// column. O(1) per query.
//
// Pattern positions are rows 1..m, text positions columns 1..n, m <= n. Under
// both cost models a cell [i][j] costs at least |i - j| (so many tokens are
// left over on one side), and finishing from it costs at least
// |(m - i) - (n - j)|. So a cell on an alignment of cost at most k satisfies
// |i - j| + |(m - n) - (i - j)| <= k, that is
// j - (k + n - m) / 2 <= i <= j + (k - (n - m)) / 2 (halves rounded down).
// The bit-parallel rows update only the blocks of 64 rows that meet this
// range. A block that joins from below starts as if every row below its top
// were reached by insertions, a block below a dropped one takes the row
// above it as reached by a deletion: both are costs of real alignments, so
// no cell is ever under-estimated, and the cells of a cheapest alignment,
// all in the band when its cost is at most k, come out exact.

#include <algorithm>
#include <cstddef>

namespace sorvik::score {

class DistanceBand {
public:
    // Needs m >= 1, m <= n, n - m <= k and k <= m + n.
    DistanceBand(std::size_t m, std::size_t n, std::size_t k) noexcept
        : m_(m), below_((k - (n - m)) / 2), above_((k + (n - m)) / 2) {}

    // The first and the last block of 64 rows to update for column j (1..n).
    std::size_t first_block(std::size_t j) const noexcept { return j > above_ + 1 ? (j - above_ - 1) / 64 : 0; }
    std::size_t last_block(std::size_t j) const noexcept { return (std::min(m_ - 1, j - 1 + below_)) / 64; }

private:
    std::size_t m_;
    std::size_t below_;  // rows below the diagonal of column j: i <= j + below_
    std::size_t above_;  // rows above it: i >= j - above_
};

}  // namespace sorvik::score
