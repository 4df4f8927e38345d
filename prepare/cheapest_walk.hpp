#pragma once

// The cheapest walk of all the walks of the beam search's steps, found by
// dynamic programming over the positions of the two texts instead of a
// search, at a cost in proportion to the cells of the matrix (those that can
// still finish below a bound) rather than to a beam's width.
//
// "Cheapest" is by a weight of two parts: the rank by which the search
// orders finished walks (the sum of the segments' costs, a segment that
// consumes both texts counting twice), RANK_WEIGHT times, plus the sum of
// the segments' costs each counted once. The rank alone favours a deletion
// and an insertion over a substitution of the same cost, which the beam
// rarely keeps: on the recogniser corpus its lowest walks raised the
// segment sum of some sentence pairs by up to 30% over the beam's. With
// both parts the walks are no dearer in rank than the beam's on long texts
// and no dearer in sum on sentences, taken together.
//
// Whether a segment counts twice is known only once it closes, so the
// programme carries, beside the position and what each text consumed since
// the last close, the weight the open segment is priced at: every segment
// starts at both, and a close keeps only the walks whose guess was right.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "beam/alignment_input.hpp"
#include "beam/segment_end.hpp"

namespace sorvik::prepare {

using beam::AlignmentInput;
using beam::SegmentEnd;

constexpr std::int64_t RANK_WEIGHT = 4;

// The segment ends (oldest first, each with its cost counted once, as the
// search reports them) of a walk whose weight is the lowest of every
// finished walk that closes its last segment at the end of both texts, when
// that weight is below `bound`; empty otherwise (also when no walk does).
// Ties are broken by the order of the programme, not as the search breaks
// them. Memory: one byte per state of every cell, so the caller asks
// cheapest_walk_bytes first.
std::vector<SegmentEnd> cheapest_walk(const AlignmentInput& input, std::int64_t bound);

// The bytes cheapest_walk keeps for its way back over `input`.
double cheapest_walk_bytes(const AlignmentInput& input);

// The weight of a walk given by its segment ends (RANK_WEIGHT times its
// rank plus its segment sum), as cheapest_walk weighs walks.
std::int64_t walk_weight_of(const std::vector<SegmentEnd>& ends);

// The largest weight cheapest_walk takes as a bound: no walk weighs this much.
constexpr std::int64_t NO_WALK_WEIGHT = INT64_MAX / 8;

}  // namespace sorvik::prepare
