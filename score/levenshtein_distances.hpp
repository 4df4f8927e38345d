#pragma once

// The distances of many pairs, as levenshtein_distance gives them one by
// one; pairs whose shorter side has up to 16 tokens below 65536 and the
// longer up to 64 are computed sixteen at a time in 16-bit vector lanes,
// other pairs of up to 64 tokens below 256 a side eight at a time in 64-bit
// lanes. O(1) memory beyond each pair's own distance.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "score/levenshtein_distance.hpp"
#include "score/narrow_pair_lanes.hpp"
#include "score/short_pair_lanes.hpp"

namespace sorvik::score {

using matrix::CostModel;

class DistanceBatch {
public:
    DistanceBatch(CostModel model, std::size_t max_distance);

    // Sets *result to the distance of ref and hyp (max_distance + 1 above
    // the bound), now or at the latest in finish(). The sequences need to
    // live only for the call; `result` until finish().
    void add(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp, std::size_t hyp_size,
             std::size_t* result);

    // The same for a pair given as UTF-16 units, when the pair fits the
    // lanes (1..16 units on its shorter side and 1..64 on its longer, no
    // surrogate; or 1..64 units a side, every unit below 256): returns
    // false, changing nothing, otherwise.
    bool add_short(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                   std::size_t* result) noexcept;

    // The same for units that the caller knows hold no surrogate, with at
    // least NarrowPairLanes::MAX_TEXT units readable from the start of each
    // side, past its end too.
    bool add_code_units(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                        std::size_t* result) noexcept {
        return narrow_->add_code_units(ref, ref_size, hyp, hyp_size, result) ||
               lanes_->add(ref, ref_size, hyp, hyp_size, result);
    }

    // Completes every pair added so far.
    void finish() noexcept {
        narrow_->run();
        lanes_->run();
    }

private:
    CostModel model_;
    std::size_t max_distance_;
    std::unique_ptr<NarrowPairLanes> narrow_;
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
