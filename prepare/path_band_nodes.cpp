// The band along one optimal character alignment; see path_band_nodes.hpp.

#include "prepare/path_band_nodes.hpp"

#include <algorithm>

#include "score/error_rate_alignment.hpp"

namespace sorvik::prepare {

PathBand find_path_band_nodes(std::u32string_view ref, std::u32string_view hyp, std::int32_t width) {
    const std::vector<std::int32_t> ref_codes(ref.begin(), ref.end());
    const std::vector<std::int32_t> hyp_codes(hyp.begin(), hyp.end());
    const score::EditScript script =
        score::align_tokens(ref_codes.data(), ref_codes.size(), hyp_codes.data(), hyp_codes.size(), true);
    const auto ref_last = static_cast<std::int32_t>(ref.size()) - 1;
    PathBand band;
    std::vector<std::int32_t>& nodes = band.nodes;
    // Upper bound: the start and each op add one row of at most 2 width + 1 cells, two integers a
    // cell, so 34 integers at width 8.
    nodes.reserve((script.ops.size() + 1) * (2 * static_cast<std::size_t>(width) + 1) * 2);
    std::int32_t h = -1;
    std::int32_t r = -1;
    auto push_row = [&]() {
        // Clipped to columns -1 to ref_last; an empty reference leaves only column -1.
        for (std::int32_t c = std::max(-1, r - width); c <= std::min(ref_last, r + width); ++c) {
            nodes.push_back(h);
            nodes.push_back(c);
        }
    };
    push_row();
    for (const score::EditOp op : script.ops) {
        if (op != score::EditOp::MATCH) ++band.distance;
        // A deletion advances only r, an insertion only h, any other op both. Along a run of
        // deletions h stands still, so successive rows overlap and repeat pairs, which the
        // caller's key set merges.
        if (op != score::EditOp::DELETE) ++h;
        if (op != score::EditOp::INSERT) ++r;
        push_row();
    }
    return band;
}

}  // namespace sorvik::prepare
