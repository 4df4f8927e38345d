#pragma once

// The lowest sum of segment costs at which any walk of the beam search's
// steps finishes, by dynamic programming over the positions of the two
// texts: a bound that no beam, however wide, can beat, so that a walk that a
// narrow beam finds close enough to it needs no wider search. Time in
// proportion to the cells of the matrix left after pruning (at most the
// product of the texts' lengths), memory to the hypothesis's length.

#include <cstdint>
#include <vector>

#include "beam/alignment_input.hpp"
#include "beam/segment_end.hpp"

namespace sorvik::prepare {

using beam::AlignmentInput;
using beam::SegmentEnd;

// The lowest sum of the segments' costs (each counted once, as align reports
// them) of a finished walk when some walk finishes below `bound`, else
// `bound`; -1 when no walk finishes below it. The steps, their costs and
// their refusals are those of beam/path_state.hpp. States that cannot finish
// below the bound are dropped as they are met, so a bound close to the
// lowest sum leaves little of the matrix to visit.
std::int64_t lowest_segment_sum(const AlignmentInput& input, std::int64_t bound);

// The sum of the segments' costs of a walk given by its segment ends, each
// counted once; -1 when the walk is not known whole: no ends for texts that
// are not both empty, or a last end short of the end of both texts (what the
// walk consumed after it is not in the ends).
std::int64_t segment_sum_of(const AlignmentInput& input, const std::vector<SegmentEnd>& ends);

}  // namespace sorvik::prepare
