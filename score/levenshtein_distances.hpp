#pragma once

// The distances of many pairs, as levenshtein_distance gives them one by
// one; pairs of up to 64 tokens below 256 a side are computed eight at a time
// in vector lanes. O(1) memory beyond each pair's own distance.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bit_parallel_lanes.hpp"
#include "levenshtein_distance.hpp"

namespace sorvik::score {

class DistanceBatch {
public:
    DistanceBatch(CostModel model, std::size_t max_distance);

    // Sets *result to the distance of ref and hyp (max_distance + 1 above
    // the bound), now or at the latest in finish(). The sequences need to
    // live only for the call; `result` until finish().
    void add(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp, std::size_t hyp_size,
             std::size_t* result);

    // The same for a pair given as UTF-16 units, when every unit is below
    // 256 (so each is a code point) and the pair fits the lanes (1..64 units
    // a side): returns false, changing nothing, otherwise.
    bool add_short(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                   std::size_t* result) noexcept;

    // Completes every pair added so far.
    void finish() noexcept { lanes_->run(); }

private:
    CostModel model_;
    std::size_t max_distance_;
    std::unique_ptr<ShortPairLanes> lanes_;
};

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
