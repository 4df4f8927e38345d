#pragma once

// A plain model of the beam search's steps, for the tests only (the search
// runs beam/path_state.hpp and beam/segment_arena.hpp): one partial walk
// through both texts as a value, with the segment ends it has recorded; each
// step copies the parent in constant time (the history is shared, see
// SegmentHistory).

#include <optional>
#include <vector>

#include "beam/alignment_input.hpp"
#include "beam/path_state.hpp"
#include "test/reference/segment_history.hpp"

namespace sorvik {

using beam::AlignmentInput;
using beam::PathState;

// A walk that has consumed ref up to ref_idx and hyp up to hyp_idx (-1 before
// the first code point). The open segment runs from just after
// (closed_hyp_idx, closed_ref_idx) to the current position; its cost so far is
// pending_cost. A path is a value: copies share the recorded segment ends but
// never see each other's changes. It does not hold its input: every step
// takes the AlignmentInput it walks.
struct Path : PathState {
    SegmentHistory segment_ends;
};

Path start_path();

// The three kinds of step; each gives one successor or none when refused.
std::optional<Path> advance_hyp(const AlignmentInput& in, const Path& p);
std::optional<Path> advance_ref(const AlignmentInput& in, const Path& p);
std::optional<Path> advance_diagonal(const AlignmentInput& in, const Path& p);

// The successors of p, in the order advance_hyp, advance_ref,
// advance_diagonal. A finished path has none.
std::vector<Path> expand(const AlignmentInput& in, const Path& p);

}  // namespace sorvik
