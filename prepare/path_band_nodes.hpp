#pragma once

// Backtrace nodes along one optimal unit-cost character alignment of two
// texts: the cells within a few positions of its path. Linear time (O(d n /
// 64) for distance d) and memory, for pieces too large for the optimal cells
// of optimal_cells.hpp, such as a pair of very long words: the search's
// steps stay off the surcharge along that path, so it follows it through
// long insertions and deletions inside the pair.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvik::prepare {

struct PathBand {
    // Pairs (hypothesis index, reference index) flattened: for every point
    // of the path (the last positions consumed, -1 before the first), the
    // cells of the same row whose reference index lies within `width` of it.
    std::vector<std::int32_t> nodes;
    // The path's unit-cost edit distance: every walk of the beam search's
    // steps pays at least 1 for each step that is not a match, so no walk's
    // segment sum is lower.
    std::int64_t distance = 0;
};

PathBand find_path_band_nodes(std::u32string_view ref, std::u32string_view hyp, std::int32_t width);

}  // namespace sorvik::prepare
