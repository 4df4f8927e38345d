// Many pairs in one call; see levenshtein_distances.hpp.

#include "levenshtein_distances.hpp"

#include <memory>

#include "bit_parallel_lanes.hpp"
#include "common_ends.hpp"

namespace sorvik::score {

void levenshtein_distances(const TokenPair* pairs, std::size_t count, CostModel model, std::size_t max_distance,
                           std::size_t* out) {
    const auto lanes = std::make_unique<ShortPairLanes>();
    lanes->set_model(model);
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint32_t* ref = pairs[p].ref;
        std::size_t m = pairs[p].ref_size;
        const std::uint32_t* hyp = pairs[p].hyp;
        std::size_t n = pairs[p].hyp_size;
        drop_common_ends(ref, m, hyp, n);
        // Both models are symmetric: ref serves as the pattern.
        if (!lanes->add(ref, m, hyp, n, &out[p])) {
            out[p] = levenshtein_distance(ref, m, hyp, n, model, max_distance);
        }
    }
    lanes->run();
    // The lanes give exact distances: bound them as the single calls do.
    for (std::size_t p = 0; p < count; ++p) {
        if (out[p] > max_distance) {
            out[p] = max_distance + 1;
        }
    }
}

}  // namespace sorvik::score
