// Many pairs in one call; see levenshtein_distances.hpp.

#include "score/levenshtein_distances.hpp"

#include "score/common_ends.hpp"

namespace sorvik::score {

using matrix::CostModel;

DistanceBatch::DistanceBatch(CostModel model, std::size_t max_distance)
    : model_(model), max_distance_(max_distance), narrow_(std::make_unique<NarrowPairLanes>()),
      lanes_(std::make_unique<ShortPairLanes>()) {
    narrow_->set_model(model);
    narrow_->set_bound(max_distance);
    lanes_->set_model(model);
    lanes_->set_bound(max_distance);
}

void DistanceBatch::add(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp, std::size_t hyp_size,
                        std::size_t* result) {
    drop_common_ends(ref, ref_size, hyp, hyp_size);
    // Both models are symmetric: ref serves as the pattern.
    if (!narrow_->add(ref, ref_size, hyp, hyp_size, result) && !lanes_->add(ref, ref_size, hyp, hyp_size, result)) {
        *result = levenshtein_distance(ref, ref_size, hyp, hyp_size, model_, max_distance_);
    }
}

bool DistanceBatch::add_short(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                              std::size_t* result) noexcept {
    // The narrow lanes refuse surrogates, the others any unit from 256 up,
    // so what they take is code points. Common ends are left in: they
    // change nothing but the time, and dropping them first would need its
    // own pass.
    return narrow_->add(ref, ref_size, hyp, hyp_size, result) || lanes_->add(ref, ref_size, hyp, hyp_size, result);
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
