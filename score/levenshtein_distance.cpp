// Picks the method for one distance: common ends dropped, the shorter
// sequence as the bit-parallel pattern, one word or blocks; see
// levenshtein_distance.hpp.

#include "levenshtein_distance.hpp"

#include <algorithm>
#include <utility>

#include "bit_parallel_lcs.hpp"
#include "bit_parallel_levenshtein.hpp"
#include "common_ends.hpp"
#include "pattern_bits.hpp"

namespace sorvik::score {

std::size_t levenshtein_distance(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp,
                                 std::size_t hyp_size, CostModel model, std::size_t max_distance) {
    drop_common_ends(ref, ref_size, hyp, hyp_size);
    // Both models are symmetric: the shorter sequence is the pattern.
    const std::uint32_t* pattern = ref;
    std::size_t m = ref_size;
    const std::uint32_t* text = hyp;
    std::size_t n = hyp_size;
    if (m > n) {
        std::swap(pattern, text);
        std::swap(m, n);
    }
    const auto bounded = [max_distance](std::size_t distance) {
        return distance <= max_distance ? distance : max_distance + 1;
    };
    // n - m tokens are left over whatever the alignment.
    if (n - m > max_distance) {
        return max_distance + 1;
    }
    if (m == 0) {
        return bounded(n);
    }
    const bool unit = model == CostModel::LEVENSHTEIN;
    if (m <= 64) {
        const PatternWord masks(pattern, m, text, n);
        return bounded(unit ? levenshtein_word(masks, m, text, n) : indel_word(masks, m, text, n));
    }
    // No distance exceeds n (unit costs) or m + n (sorvik), so a bound above
    // that is no bound.
    const PatternBlocks masks(pattern, m);
    const std::size_t k = std::min(max_distance, unit ? n : m + n);
    return bounded(unit ? levenshtein_blocks(masks, m, text, n, k) : indel_blocks(masks, m, text, n, k));
}

}  // namespace sorvik::score
