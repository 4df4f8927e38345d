#pragma once

// Cuts two long delimited texts into pieces along one optimal word-level
// alignment of the whole texts: long runs of words that it matches become
// pieces of their own, matched word by word without a search, and the
// stretches between them (with a few matched words of context on each side)
// are searched one by one; a stretch too large for one preparation is cut
// further at word boundaries of the same alignment. Time and memory grow with
// the texts times the largest piece, not with the product of the texts.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvik::prepare {

struct PieceOptions {
    // Texts whose matrix has at most window_length^2 cells are one piece,
    // exactly as a whole; longer ones are cut, and no searched piece has a
    // larger matrix unless a single word pair (or a word read on one side
    // alone) does.
    std::size_t window_length = 4096;
    // A run of at least anchor_run words that the word alignment matches,
    // adjacent on both sides, is an anchor: its words are matched directly
    // but for the first anchor_context, left to the searched piece before
    // it, and the last ones, up to anchor_lead_in of them and at least one
    // fewer than the run leaves, searched as the start of the piece after it
    // (the search ranks its walks by cost per character consumed, so a piece
    // that starts with some matched text ranks them more as it does deep
    // inside a long text). anchor_run > anchor_context + 1.
    std::size_t anchor_run = 6;
    std::size_t anchor_lead_in = 20;
    std::size_t anchor_context = 2;
    // Each searched piece is first searched with narrower beams, and the
    // walk of one kept when it is proven to cost no more than any walk could
    // (see piecewise_alignment.cpp); false searches at the beam asked for
    // alone, exactly as prepareAlignmentInput's preparation is searched.
    bool narrow_first = true;
    // Where two pieces meet, the stretch from junction_reach characters
    // before the cut to junction_reach after it (to word ends of the joined
    // walk) is searched again with both pieces' texts, and kept where its
    // walk costs less (see junction_stretches.hpp); 0 does not.
    std::size_t junction_reach = 64;
};

// Positions [ref_begin, ref_end) and [hyp_begin, hyp_end) of the delimited
// texts. A matched piece holds the same text on both sides, whole words.
struct PieceSpan {
    std::int32_t ref_begin = 0;
    std::int32_t ref_end = 0;
    std::int32_t hyp_begin = 0;
    std::int32_t hyp_end = 0;
    bool matched = false;

    friend bool operator==(const PieceSpan& a, const PieceSpan& b) noexcept {
        return a.ref_begin == b.ref_begin && a.ref_end == b.ref_end && a.hyp_begin == b.hyp_begin &&
               a.hyp_end == b.hyp_end && a.matched == b.matched;
    }
};

// The cells of a span's matrix (its characters plus one, each way).
inline double span_cells(const PieceSpan& span) {
    return (static_cast<double>(span.ref_end - span.ref_begin) + 1) *
           (static_cast<double>(span.hyp_end - span.hyp_begin) + 1);
}

// The pieces in text order; they tile both texts, and none is empty on both
// sides. Texts that fit in one window are one searched piece.
std::vector<PieceSpan> plan_pieces(std::u32string_view ref, std::u32string_view hyp, const PieceOptions& options);

}  // namespace sorvik::prepare
