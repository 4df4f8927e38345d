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

// Pairs (hypothesis index, reference index) flattened: for every point of
// the path (the last positions consumed, -1 before the first), the cells of
// the same row whose reference index lies within `width` of it.
std::vector<std::int32_t> find_path_band_nodes(std::u32string_view ref, std::u32string_view hyp, std::int32_t width);

}  // namespace sorvik::prepare
