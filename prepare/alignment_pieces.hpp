#pragma once

// Splits two long delimited texts into pieces at word-end matches that every
// optimal path of their neighbourhood passes through, each piece with its own
// optimal cells; time and memory grow with the texts times the window, not
// with the product of the texts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "optimal_cells.hpp"

namespace sorvik::prepare {

// Positions [ref_begin, ref_end) and [hyp_begin, hyp_end) of the delimited
// texts, and the optimal cells of the piece's own matrix, indexed from the
// piece's first position (the total cost of a piece cut from a window is
// that of the window).
struct AlignmentPiece {
    std::int32_t ref_begin = 0;
    std::int32_t ref_end = 0;
    std::int32_t hyp_begin = 0;
    std::int32_t hyp_end = 0;
    OptimalCells cells;
};

struct PieceOptions {
    // Texts whose matrix has at most window_length^2 cells are one piece,
    // exactly as a whole; longer ones are cut in windows of about this many
    // reference code points.
    std::size_t window_length = 4096;
    // A window's end is forced onto both texts, so only a match in the first
    // `committed_share` of the window (on both sides) becomes a cut.
    double committed_share = 0.6;
    // A window without such a match is widened, doubling, up to this.
    std::size_t max_window_length = 16384;
    // Backtrace nodes within this much of the optimal cost (optimal_cells.hpp).
    std::int32_t node_slack = 0;
};

// Calls `take` with each piece in text order; the pieces tile both texts.
// Within a window the cut is the last unambiguous match in its committed
// share, and the piece up to it has exactly the optimal cells of the window
// before it: every optimal path of the window passes through the cut. A
// window that has none even at the widest is cut at its last unambiguous
// match, or else at its end (the one place where the result can differ from
// what the whole texts' optimal paths allow).
void for_each_piece(std::u32string_view ref, std::u32string_view hyp, const PieceOptions& options,
                    const std::function<void(AlignmentPiece&&)>& take);

}  // namespace sorvik::prepare
