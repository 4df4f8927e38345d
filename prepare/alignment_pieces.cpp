// Windows over the two delimited texts, one optimal-cell search each; see
// alignment_pieces.hpp.

#include "alignment_pieces.hpp"

#include <algorithm>

namespace sorvik::prepare {

namespace {

constexpr char32_t CLOSE_MARK = U'>';

// The first word end at or after `target` (one past a ">"), or the end.
std::size_t word_end_from(std::u32string_view text, std::size_t target) noexcept {
    std::size_t end = std::min(std::max<std::size_t>(target, 1), text.size());
    while (end < text.size() && text[end - 1] != CLOSE_MARK) ++end;
    return end;
}

// Keeps the pairs of `flat` with hyp index <= hyp_last and ref index <=
// ref_last, in their order.
void keep_up_to(std::vector<std::int32_t>& flat, std::int32_t hyp_last, std::int32_t ref_last) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < flat.size(); k += 2) {
        if (flat[k] <= hyp_last && flat[k + 1] <= ref_last) {
            flat[kept] = flat[k];
            flat[kept + 1] = flat[k + 1];
            kept += 2;
        }
    }
    flat.resize(kept);
}

// The cut of a window: the last unambiguous match (pair index) with both
// positions below the limits, or -1.
std::ptrdiff_t last_match_below(const std::vector<std::int32_t>& matches, double hyp_limit, double ref_limit) {
    for (std::size_t k = matches.size(); k >= 2; k -= 2) {
        if (matches[k - 2] < hyp_limit && matches[k - 1] < ref_limit) return static_cast<std::ptrdiff_t>(k - 2);
    }
    return -1;
}

}  // namespace

void for_each_piece(std::u32string_view ref, std::u32string_view hyp, const PieceOptions& options,
                    const std::function<void(AlignmentPiece&&)>& take) {
    const double whole_cells = static_cast<double>(options.window_length) * static_cast<double>(options.window_length);
    std::size_t ref_begin = 0;
    std::size_t hyp_begin = 0;
    for (;;) {
        const std::size_t ref_rest = ref.size() - ref_begin;
        const std::size_t hyp_rest = hyp.size() - hyp_begin;
        AlignmentPiece piece;
        piece.ref_begin = static_cast<std::int32_t>(ref_begin);
        piece.hyp_begin = static_cast<std::int32_t>(hyp_begin);
        const bool fits = static_cast<double>(ref_rest + 1) * static_cast<double>(hyp_rest + 1) <= whole_cells;
        if (fits || ref_rest == 0 || hyp_rest == 0) {
            piece.ref_end = static_cast<std::int32_t>(ref.size());
            piece.hyp_end = static_cast<std::int32_t>(hyp.size());
            piece.cells = find_optimal_cells(ref.substr(ref_begin), hyp.substr(hyp_begin), options.node_slack);
            take(std::move(piece));
            return;
        }
        for (std::size_t window = options.window_length;; window *= 2) {
            const bool widest = window * 2 > options.max_window_length;
            // The hypothesis window covers the same share of what is left, and
            // an eighth of the window more for local insertions.
            const std::size_t ref_end = word_end_from(ref, ref_begin + std::min(window, ref_rest));
            const double share = static_cast<double>(ref_end - ref_begin) / static_cast<double>(ref_rest);
            const std::size_t hyp_end = word_end_from(
                hyp, hyp_begin + static_cast<std::size_t>(share * static_cast<double>(hyp_rest)) + window / 8);
            if (ref_end == ref.size() && hyp_end == hyp.size()) {
                piece.ref_end = static_cast<std::int32_t>(ref.size());
                piece.hyp_end = static_cast<std::int32_t>(hyp.size());
                piece.cells = find_optimal_cells(ref.substr(ref_begin), hyp.substr(hyp_begin), options.node_slack);
                take(std::move(piece));
                return;
            }
            OptimalCells cells = find_optimal_cells(ref.substr(ref_begin, ref_end - ref_begin),
                                                    hyp.substr(hyp_begin, hyp_end - hyp_begin), options.node_slack);
            const double ref_limit = options.committed_share * static_cast<double>(ref_end - ref_begin);
            const double hyp_limit = options.committed_share * static_cast<double>(hyp_end - hyp_begin);
            std::ptrdiff_t cut = last_match_below(cells.unambiguous_matches, hyp_limit, ref_limit);
            if (cut < 0 && !widest) continue;
            if (cut < 0) cut = last_match_below(cells.unambiguous_matches, 1e300, 1e300);
            std::int32_t hyp_last = static_cast<std::int32_t>(hyp_end - hyp_begin) - 1;
            std::int32_t ref_last = static_cast<std::int32_t>(ref_end - ref_begin) - 1;
            if (cut >= 0) {
                hyp_last = cells.unambiguous_matches[static_cast<std::size_t>(cut)];
                ref_last = cells.unambiguous_matches[static_cast<std::size_t>(cut) + 1];
                keep_up_to(cells.backtrace_nodes, hyp_last, ref_last);
                keep_up_to(cells.unambiguous_matches, hyp_last, ref_last);
            }
            piece.ref_end = piece.ref_begin + ref_last + 1;
            piece.hyp_end = piece.hyp_begin + hyp_last + 1;
            piece.cells = std::move(cells);
            ref_begin = static_cast<std::size_t>(piece.ref_end);
            hyp_begin = static_cast<std::size_t>(piece.hyp_end);
            take(std::move(piece));
            break;
        }
    }
}

}  // namespace sorvik::prepare
