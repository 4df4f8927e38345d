// Distances of the pairs of a joined text; see joined_text_distances.hpp.

#include "score/joined_text_distances.hpp"

#include <stdexcept>
#include <vector>

#include "score/levenshtein_distances.hpp"
#include "score/utf16_code_points.hpp"

namespace sorvik::score {

using matrix::CostModel;

void joined_text_distances(const char16_t* text, std::size_t size, const std::int32_t* ends, std::size_t count,
                           CostModel model, std::size_t max_distance, std::size_t* out) {
    DistanceBatch batch(model, max_distance);
    // Each string is converted on its own (a surrogate pair never joins the
    // end of one string to the start of the next).
    std::vector<std::uint32_t> ref;
    std::vector<std::uint32_t> hyp;
    // A text without a surrogate anywhere (the common case, one pass that the
    // compiler vectorises) spares the lanes checking each unit.
    const bool plain = !has_surrogates(text, size);
    std::size_t begin = 0;
    for (std::size_t p = 0; p < count; ++p) {
        const std::int32_t ref_end = ends[2 * p];
        const std::int32_t hyp_end = ends[2 * p + 1];
        if (ref_end < 0 || static_cast<std::size_t>(ref_end) < begin || hyp_end < ref_end ||
            static_cast<std::size_t>(hyp_end) > size) {
            throw std::range_error("string ends out of order");
        }
        const char16_t* const ref_start = text + begin;
        const std::size_t ref_units = static_cast<std::size_t>(ref_end) - begin;
        const char16_t* const hyp_start = text + ref_end;
        const std::size_t hyp_units = static_cast<std::size_t>(hyp_end - ref_end);
        begin = static_cast<std::size_t>(hyp_end);
        if (plain ? batch.add_code_units(ref_start, ref_units, hyp_start, hyp_units, &out[p])
                  : batch.add_short(ref_start, ref_units, hyp_start, hyp_units, &out[p])) {
            continue;
        }
        ref.resize(ref_units);
        hyp.resize(hyp_units);
        ref.resize(utf16_to_code_points(ref_start, ref_units, ref.data()));
        hyp.resize(utf16_to_code_points(hyp_start, hyp_units, hyp.data()));
        batch.add(ref.data(), ref.size(), hyp.data(), hyp.size(), &out[p]);
    }
    batch.finish();
}

}  // namespace sorvik::score
