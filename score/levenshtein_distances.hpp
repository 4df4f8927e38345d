#pragma once

// The distances of many pairs in one call, as levenshtein_distance gives
// them one by one; short pairs are computed four at a time. O(1) memory
// beyond the results.

#include <cstddef>
#include <cstdint>

#include "levenshtein_distance.hpp"

namespace sorvik::score {

struct TokenPair {
    const std::uint32_t* ref;
    std::size_t ref_size;
    const std::uint32_t* hyp;
    std::size_t hyp_size;
};

// out[p] becomes the distance of pairs[p], or max_distance + 1 above the bound.
void levenshtein_distances(const TokenPair* pairs, std::size_t count, CostModel model, std::size_t max_distance,
                           std::size_t* out);

}  // namespace sorvik::score
