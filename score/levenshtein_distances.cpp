// Many pairs in one call; see levenshtein_distances.hpp.

#include "levenshtein_distances.hpp"

#include "common_ends.hpp"

namespace sorvik::score {

DistanceBatch::DistanceBatch(CostModel model, std::size_t max_distance)
    : model_(model), max_distance_(max_distance), lanes_(std::make_unique<ShortPairLanes>()) {
    lanes_->set_model(model);
    lanes_->set_bound(max_distance);
}

void DistanceBatch::add(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp,
                        std::size_t hyp_size, std::size_t* result) {
    drop_common_ends(ref, ref_size, hyp, hyp_size);
    // Both models are symmetric: ref serves as the pattern.
    if (!lanes_->add(ref, ref_size, hyp, hyp_size, result)) {
        *result = levenshtein_distance(ref, ref_size, hyp, hyp_size, model_, max_distance_);
    }
}

bool DistanceBatch::add_short(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                              std::size_t* result) noexcept {
    // Checked first: the ends dropped below must not split a surrogate pair.
    std::uint32_t high = 0;
    for (std::size_t i = 0; i < ref_size; ++i) high |= ref[i];
    for (std::size_t j = 0; j < hyp_size; ++j) high |= hyp[j];
    if (high >= 256) {
        return false;
    }
    drop_common_ends(ref, ref_size, hyp, hyp_size);
    if (ref_size == 0 || hyp_size == 0) {
        // One side is empty: the other's length, under both models.
        const std::size_t distance = ref_size + hyp_size;
        *result = distance <= max_distance_ ? distance : max_distance_ + 1;
        return true;
    }
    return lanes_->add(ref, ref_size, hyp, hyp_size, result);
}

void levenshtein_distances(const TokenPair* pairs, std::size_t count, CostModel model, std::size_t max_distance,
                           std::size_t* out) {
    DistanceBatch batch(model, max_distance);
    for (std::size_t p = 0; p < count; ++p) {
        batch.add(pairs[p].ref, pairs[p].ref_size, pairs[p].hyp, pairs[p].hyp_size, &out[p]);
    }
    batch.finish();
}

}  // namespace sorvik::score
