// The stretches around the cuts between pieces searched again; see
// junction_stretches.hpp.

#include "prepare/junction_stretches.hpp"

#include <algorithm>

namespace sorvik::prepare {

namespace {

constexpr char32_t CLOSE_MARK = U'>';

// Whether position `idx` of a delimited text (-1 for before it) ends a word
// or the text's start: a cut there leaves every word whole on that side.
bool at_word_end(std::u32string_view text, std::int32_t idx) {
    return idx < 0 || text[static_cast<std::size_t>(idx)] == CLOSE_MARK;
}

// Whether the walk, standing after `row`, is `reach` characters or more
// from the cut in both texts (`hyp_gap`, `ref_gap`: how far, counted away
// from the cut) and stands at word ends.
bool clear_of_cut(const SegmentEnd& row, std::int32_t hyp_gap, std::int32_t ref_gap, std::int32_t reach,
                  std::u32string_view ref, std::u32string_view hyp) {
    return ref_gap >= reach && hyp_gap >= reach && at_word_end(ref, row.ref_idx) && at_word_end(hyp, row.hyp_idx);
}

}  // namespace

double walk_cost(const std::vector<SegmentEnd>& rows, std::size_t first, std::size_t last, std::int32_t hyp_idx,
                 std::int32_t ref_idx) {
    double total = 0;
    for (std::size_t k = first; k < last; ++k) {
        const SegmentEnd& row = rows[k];
        total += row.hyp_idx != hyp_idx && row.ref_idx != ref_idx ? 2 * row.cost : row.cost;
        hyp_idx = row.hyp_idx;
        ref_idx = row.ref_idx;
    }
    return total;
}

void mend_junctions(std::vector<SegmentEnd>& rows, const std::vector<PieceSpan>& pieces, std::u32string_view ref,
                    std::u32string_view hyp, std::int32_t reach, std::size_t window, const SpanSearch& search) {
    const double side = std::max(static_cast<double>(window), 4.0 * reach);
    const double cells_allowed = side * side;
    // `mended`: the walk up to the last cut seen, stretches replaced; rows
    // from `next` on are not yet in it.
    std::vector<SegmentEnd> mended;
    mended.reserve(rows.size());
    std::size_t next = 0;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        const std::int32_t cut_ref = pieces[p].ref_begin - 1;
        const std::int32_t cut_hyp = pieces[p].hyp_begin - 1;
        while (next < rows.size() &&
               (mended.empty() || mended.back().ref_idx < cut_ref || mended.back().hyp_idx < cut_hyp)) {
            mended.push_back(rows[next++]);
        }
        // A stretch mended before may have walked across this cut.
        if (mended.empty() || mended.back().ref_idx != cut_ref || mended.back().hyp_idx != cut_hyp) continue;
        if (pieces[p - 1].matched && pieces[p].matched) continue;
        // The stretch runs from the point after mended[from - 1] (the texts'
        // start for 0) to that after rows[to].
        std::size_t from = mended.size() - 1;
        while (from > 0) {
            const SegmentEnd& row = mended[from - 1];
            if (clear_of_cut(row, cut_hyp - row.hyp_idx, cut_ref - row.ref_idx, reach, ref, hyp)) break;
            --from;
        }
        std::size_t to = next;
        while (to + 1 < rows.size() &&
               !clear_of_cut(rows[to], rows[to].hyp_idx - cut_hyp, rows[to].ref_idx - cut_ref, reach, ref, hyp)) {
            ++to;
        }
        if (to >= rows.size()) continue;
        // A stretch the joined walk crosses at no cost has no cheaper walk.
        if (walk_cost(mended, from, mended.size(), -2, -2) + walk_cost(rows, next, to + 1, -2, -2) == 0) continue;
        const std::int32_t start_ref = from == 0 ? -1 : mended[from - 1].ref_idx;
        const std::int32_t start_hyp = from == 0 ? -1 : mended[from - 1].hyp_idx;
        PieceSpan span;
        span.ref_begin = start_ref + 1;
        span.hyp_begin = start_hyp + 1;
        span.ref_end = rows[to].ref_idx + 1;
        span.hyp_end = rows[to].hyp_idx + 1;
        if (span_cells(span) > cells_allowed) continue;
        std::vector<SegmentEnd> ends = search(span);
        if (ends.empty()) continue;
        for (SegmentEnd& end : ends) {
            end.hyp_idx += span.hyp_begin;
            end.ref_idx += span.ref_begin;
        }
        if (ends.back().hyp_idx != rows[to].hyp_idx || ends.back().ref_idx != rows[to].ref_idx) continue;
        const double before = walk_cost(mended, from, mended.size(), start_hyp, start_ref) +
                              walk_cost(rows, next, to + 1, cut_hyp, cut_ref);
        const double after = walk_cost(ends, 0, ends.size(), start_hyp, start_ref);
        if (after >= before) continue;
        mended.resize(from);
        mended.insert(mended.end(), ends.begin(), ends.end());
        next = to + 1;
    }
    mended.insert(mended.end(), rows.begin() + static_cast<std::ptrdiff_t>(next), rows.end());
    rows = std::move(mended);
}

}  // namespace sorvik::prepare
