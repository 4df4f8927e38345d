#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "alignment_input.hpp"
#include "segment_history.hpp"

namespace sorvik {

// One partial walk through both texts of an AlignmentInput: it has consumed
// ref up to ref_idx and hyp up to hyp_idx (-1 before the first code point).
// The open segment runs from just after (closed_hyp_idx, closed_ref_idx) to
// the current position; its cost so far is pending_cost. A path is a value:
// copies share the recorded segment ends but never see each other's changes.
struct Path {
    const AlignmentInput* src = nullptr;  // not owned; outlives every path
    std::int32_t ref_idx = -1;
    std::int32_t hyp_idx = -1;
    std::int32_t closed_ref_idx = -1;
    std::int32_t closed_hyp_idx = -1;
    double settled_cost = 0;  // closed segments, weighted by settle_segment
    double pending_cost = 0;
    bool at_unambiguous_match = false;  // set only by the step that made it
    SegmentHistory segment_ends;
    std::uint64_t path_id = 0;  // the step codes folded: id * 146527 + code
};

// The step codes folded into path_id.
enum StepCode : std::uint64_t { STEP_HYP = 1, STEP_REF = 2, STEP_DIAGONAL = 3 };

Path start_path(const AlignmentInput& input);

// The three kinds of step; each gives one successor or none when refused.
std::optional<Path> advance_hyp(const Path& p);
std::optional<Path> advance_ref(const Path& p);
std::optional<Path> advance_diagonal(const Path& p);

// Appends the successors of p to `successors`, in the order advance_hyp,
// advance_ref, advance_diagonal. A finished path has none.
void expand_into(const Path& p, std::vector<Path>& successors);
std::vector<Path> expand(const Path& p);

// Closes q's open segment at (hyp_index, ref_index) when it is an insertion
// segment (the reference has not moved since the last close) that consumed a
// mapped hypothesis position; otherwise leaves q unchanged.
void close_insertion_segment(Path& q, std::int32_t hyp_index, std::int32_t ref_index);

// Closes q's open segment at q's own position; false, with q unchanged, when
// it cannot be closed there.
bool close_segment(Path& q);

// Moves the pending cost into settled_cost, twice when the segment consumed
// code points of both texts, and makes (hyp_index, ref_index) the last close.
void settle_segment(Path& q, std::int32_t hyp_index, std::int32_t ref_index);

// FNV-1a over the four position fields, each widened to 64 bits and taken
// least significant byte first: the state by which the search merges paths.
std::uint64_t identity_hash(const Path& p) noexcept;

// settled_cost as it would be if the open segment were settled where p stands.
double projected_cost(const Path& p) noexcept;

// projected_cost per consumed code point of both texts, plus one.
double normalized_cost(const Path& p) noexcept;

inline bool is_finished(const Path& p) noexcept {
    return p.ref_idx == p.src->ref_max_idx && p.hyp_idx == p.src->hyp_max_idx;
}

}  // namespace sorvik
