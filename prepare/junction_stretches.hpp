#pragma once

// Where two searched pieces meet, each was searched without the other: the
// cut between them is one point of one optimal word alignment, and the walk
// of the whole texts need not pass through it (two words substituted by
// one alignment are a deletion, a match and an insertion by another of the
// same word cost). So the stretch around each cut, from a word end of the
// joined walk some characters before it to one some characters after, is
// searched again with both pieces' texts together, and its walk is kept
// when it costs less than the joined walk over the same stretch (a segment
// of both texts weighing twice, as the search ranks its walks).

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "beam/segment_end.hpp"
#include "prepare/alignment_pieces.hpp"

namespace sorvik::prepare {

using beam::SegmentEnd;

// The segment ends of a search over one span of the texts, at positions of
// the span; empty when no walk finishes it.
using SpanSearch = std::function<std::vector<SegmentEnd>(const PieceSpan&)>;

// The cost of the segments rows[first, last) as the search ranks a walk
// that stands at (hyp_idx, ref_idx) before them: a segment that consumes
// both texts weighs twice its cost, one of a single text once.
double walk_cost(const std::vector<SegmentEnd>& rows, std::size_t first, std::size_t last, std::int32_t hyp_idx,
                 std::int32_t ref_idx);

// `rows`: the joined walk of the pieces (segment ends at positions of the
// whole delimited texts, in text order, ending at the end of both); each
// piece after the first begins a cut. The stretch around a cut reaches at
// least `reach` characters beyond it on each side of both texts (or to the
// texts' ends), is searched only when its matrix has at most
// max(window, 4 reach)^2 cells, and replaces the walk over it only when strictly cheaper; the
// joined walk never costs more after. Stretches are mended in text order,
// each on the walk as the cuts before it left it.
void mend_junctions(std::vector<SegmentEnd>& rows, const std::vector<PieceSpan>& pieces, std::u32string_view ref,
                    std::u32string_view hyp, std::int32_t reach, std::size_t window, const SpanSearch& search);

}  // namespace sorvik::prepare
