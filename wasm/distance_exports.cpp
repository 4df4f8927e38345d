// The distance functions of the WebAssembly build: one pair of token
// sequences, or many pairs of strings joined into one text of UTF-16 units
// with the end of each string (see score/joined_text_distances.hpp). The
// JavaScript side lays the inputs out in the input area.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "score/joined_text_distances.hpp"
#include "score/levenshtein_distance.hpp"
#include "wasm/buffers.hpp"
#include "wasm/failure.hpp"

namespace sorvik::wasm {

using matrix::CostModel;

namespace {

// The cost model by number, as the package passes it: 0 Levenshtein, 1 sorvik.
CostModel model_of(int code) {
    if (code != 0 && code != 1) {
        throw WebFailure(FailureKind::RANGE_ERROR, "cost model must be 0 (levenshtein) or 1 (sorvik)");
    }
    return code == 0 ? CostModel::LEVENSHTEIN : CostModel::SORVIK;
}

// A bound from 0 to INT32_MAX - 1, or a negative number for none.
std::size_t max_distance_of(double bound) {
    if (bound < 0) return score::NO_MAX_DISTANCE;
    if (!(bound < std::numeric_limits<std::int32_t>::max()) || bound != std::floor(bound)) {
        throw WebFailure(FailureKind::RANGE_ERROR, "maxDistance must be a whole number below 2147483647");
    }
    return static_cast<std::size_t>(bound);
}

}  // namespace

}  // namespace sorvik::wasm

// The distance of two token sequences; result part 0 holds it as a double.
SORVIK_WEB_EXPORT("sorvik_levenshtein_distance")
int sorvik_levenshtein_distance(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp,
                                std::size_t hyp_size, int model, double bound) {
    using namespace sorvik::wasm;
    return guarded_call([&] {
        const double distance = static_cast<double>(
            sorvik::score::levenshtein_distance(ref, ref_size, hyp, hyp_size, model_of(model), max_distance_of(bound)));
        set_result(0, &distance, sizeof distance);
    });
}

// The distances of `count` pairs of a joined text of `size` units (with
// NarrowPairLanes::MAX_TEXT zero units after them); result part 0 holds them
// as 32-bit integers.
SORVIK_WEB_EXPORT("sorvik_levenshtein_distances")
int sorvik_levenshtein_distances(const char16_t* text, std::size_t size, const std::int32_t* ends, std::size_t count,
                                 int model, double bound) {
    using namespace sorvik::wasm;
    return guarded_call([&] {
        std::vector<std::size_t> distances(count);
        sorvik::score::joined_text_distances(text, size, ends, count, model_of(model), max_distance_of(bound),
                                             distances.data());
        std::vector<std::int32_t> out(count);
        for (std::size_t p = 0; p < count; ++p) {
            if (distances[p] > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                throw WebFailure(FailureKind::RANGE_ERROR, "distance does not fit in a 32-bit integer");
            }
            out[p] = static_cast<std::int32_t>(distances[p]);
        }
        set_result(0, out);
    });
}
