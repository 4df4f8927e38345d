// Picks the method for one distance: common ends dropped, the shorter
// sequence as the bit-parallel pattern, one word or blocks; see
// levenshtein_distance.hpp.

#include "score/levenshtein_distance.hpp"

#include <algorithm>
#include <utility>

#include "score/bit_parallel_lcs.hpp"
#include "score/bit_parallel_levenshtein.hpp"
#include "score/common_ends.hpp"
#include "score/pattern_bits.hpp"

namespace sorvik::score {

using matrix::CostModel;

namespace {

// Drops the common ends and puts the shorter sequence first; false when a
// bound is exceeded by the lengths alone, with `distance` set.
template <typename Token>
bool prepare(const Token*& pattern, std::size_t& m, const Token*& text, std::size_t& n, std::size_t max_distance,
             std::size_t& distance) noexcept {
    drop_common_ends(pattern, m, text, n);
    // Both models are symmetric: the shorter sequence is the pattern.
    if (m > n) {
        std::swap(pattern, text);
        std::swap(m, n);
    }
    // n - m tokens are left over whatever the alignment.
    if (n - m > max_distance) {
        distance = max_distance + 1;
        return false;
    }
    if (m == 0) {
        distance = n;
        return false;
    }
    return true;
}

// The first band tried when no bound is given, on top of the difference
// of the lengths: this many tokens, or one in this many of the longer
// sequence's.
constexpr std::size_t FIRST_BAND = 64;

std::size_t bounded(std::size_t distance, std::size_t max_distance) noexcept {
    return distance <= max_distance ? distance : max_distance + 1;
}

template <typename Token>
std::size_t word_distance(const Token* pattern, std::size_t m, const Token* text, std::size_t n, CostModel model,
                          std::size_t max_distance) noexcept {
    const PatternWord masks(pattern, m, text, n);
    const std::size_t distance =
        model == CostModel::LEVENSHTEIN ? levenshtein_word(masks, m, text, n) : indel_word(masks, m, text, n);
    return bounded(distance, max_distance);
}

}  // namespace

std::size_t levenshtein_distance(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp,
                                 std::size_t hyp_size, CostModel model, std::size_t max_distance) {
    const std::uint32_t* pattern = ref;
    std::size_t m = ref_size;
    const std::uint32_t* text = hyp;
    std::size_t n = hyp_size;
    std::size_t early = 0;
    if (!prepare(pattern, m, text, n, max_distance, early)) {
        return bounded(early, max_distance);
    }
    if (m <= 64) {
        return word_distance(pattern, m, text, n, model, max_distance);
    }
    const bool unit = model == CostModel::LEVENSHTEIN;
    // Two words of small tokens (word arrays' codes): directly, without the
    // band's bookkeeping, which costs more than it saves on two blocks.
    if (unit && m <= 128 && std::all_of(pattern, pattern + m, [](std::uint32_t token) { return token < 256; })) {
        return bounded(levenshtein_two_words(pattern, m, text, n), max_distance);
    }
    // No distance exceeds n (unit costs) or m + n (sorvik), so a bound above
    // that is no bound.
    const PatternBlocks masks(pattern, m);
    const std::size_t limit = std::min(max_distance, unit ? n : m + n);
    // A bound given is the band; otherwise the band grows from a first guess
    // until the distance is proven within it. A pass costs at most about
    // n * (k / 64 + 2) block steps; one that fails under unit costs tells
    // how far into the text its bound lasted, and the next bound is the
    // distance that rate would reach at the end and a tenth, or twice the
    // last, whichever is larger (a long first pass makes that rate a
    // steadier guess). Once the band would cover half of the
    // pattern's blocks, one pass over whole columns is cheaper.
    const std::size_t words = masks.words();
    std::size_t k =
        max_distance != NO_MAX_DISTANCE ? limit : std::min(limit, n - m + std::max(FIRST_BAND, n / FIRST_BAND));
    for (;;) {
        if (k + 128 >= 32 * words) {
            return bounded(unit ? levenshtein_full_blocks(masks, m, text, n) : indel_blocks(masks, m, text, n, limit),
                           max_distance);
        }
        std::size_t columns = n;
        const std::size_t distance =
            unit ? levenshtein_blocks(masks, m, text, n, k, &columns) : indel_blocks(masks, m, text, n, k);
        if (distance <= k || k >= limit) {
            return bounded(distance, max_distance);
        }
        const double reached = static_cast<double>(k) * static_cast<double>(n) / static_cast<double>(columns);
        const double next = std::max(2.0 * static_cast<double>(k), 1.1 * reached);
        k = next < static_cast<double>(limit) ? static_cast<std::size_t>(next) : limit;
    }
}

bool short_levenshtein_distance(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                                CostModel model, std::size_t max_distance, std::size_t& distance) noexcept {
    std::size_t early = 0;
    if (!prepare(ref, ref_size, hyp, hyp_size, max_distance, early)) {
        distance = bounded(early, max_distance);
        return true;
    }
    if (ref_size > 64) {
        return false;
    }
    distance = word_distance(ref, ref_size, hyp, hyp_size, model, max_distance);
    return true;
}

}  // namespace sorvik::score
