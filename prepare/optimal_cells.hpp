#pragma once

// The cells of the delimiter-aware edit-distance matrix of two delimited
// texts that lie on at least one optimal path, and the word-end matches that
// lie on every one; O(n m) time, O(n + m + m sqrt n) memory beside the output.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvik::prepare {

// The cost model of the matrix: inserting or deleting a code point costs 1,
// substituting one costs 2, or 3 when either side is the mark "<" or ">",
// and equal code points match at 0. Rows i are hypothesis prefixes, columns
// j reference prefixes; cell [i][j] is reported as the pair (i - 1, j - 1),
// the positions of the last code points it has consumed.
struct OptimalCells {
    // Pairs (hypothesis index, reference index) flattened, in row-major
    // order of their cells: every cell on at least one optimal path.
    std::vector<std::int32_t> backtrace_nodes;
    // The same, for the cells with ">" on both sides that every optimal path
    // passes through and that only the match of the two ">" reaches at their
    // optimum.
    std::vector<std::int32_t> unambiguous_matches;
    // The least cost of the whole alignment, cell [n][m].
    std::int32_t total_cost = 0;
};

// A cell is on an optimal path exactly when its forward score (from [0][0])
// plus its backward score (to [n][m]) is the total. The backward scores are
// kept for `rows_per_block` rows at a time, recomputed from checkpoint rows
// stored every `rows_per_block` rows, so that memory is about
// (n / rows_per_block + rows_per_block) rows of m + 1 scores.
// With a `node_slack` above 0, the backtrace nodes are the cells on a path
// that costs at most the total plus the slack (the matches stay those of the
// optimal paths). Without `collect_nodes` only the matches and the total
// are found.
OptimalCells find_optimal_cells_in_blocks(std::u32string_view ref, std::u32string_view hyp, std::size_t rows_per_block,
                                          std::int32_t node_slack = 0, bool collect_nodes = true);

// The same with the block height chosen for the size: the whole matrix at
// once up to 2^20 cells (one backward and one forward pass), about sqrt(n)
// rows beyond (a third pass for the checkpoints, but blocks that stay in the
// cache: no slower on windows of 4096 x 4600 cells than holding them whole,
// and 40% less memory).
OptimalCells find_optimal_cells(std::u32string_view ref, std::u32string_view hyp, std::int32_t node_slack = 0,
                                bool collect_nodes = true);

}  // namespace sorvik::prepare
