/*
 * Walks are advanced by running one of the beam's step functions on a path's state and pairing the
 * resulting state with a segment history. The three named steps and expand all go through advance,
 * so they refuse and record alike.
 */
#include "test/reference/path.hpp"

namespace sorvik {

using beam::AlignmentInput;
using beam::PathState;
using beam::SegmentEnd;
using beam::step_diagonal;
using beam::step_hyp;
using beam::step_ref;
using beam::Successor;
using beam::surcharge_at;

namespace {

using Step = bool (*)(const AlignmentInput&, const PathState&, std::int64_t, Successor&) noexcept;

std::optional<Path> advance(const AlignmentInput& in, const Path& p, Step step) {
    Successor s;
    // The successor is read only after the step accepts; a refusal leaves p untouched.
    if (!step(in, p, surcharge_at(in, p), s)) {
        return std::nullopt;
    }
    Path q;
    // Assigns the base part alone, since a step knows nothing of the history.
    static_cast<PathState&>(q) = s.state;
    q.segment_ends = p.segment_ends;
    // The end's position comes from the successor's state, not from p.
    if (s.closes) {
        q.segment_ends.push_back(
            SegmentEnd{s.state.closed_hyp_idx, s.state.closed_ref_idx, static_cast<double>(s.closed_cost)});
    }
    return q;
}

}  // namespace

Path start_path() { return Path{}; }

std::optional<Path> advance_hyp(const AlignmentInput& in, const Path& p) { return advance(in, p, step_hyp); }

std::optional<Path> advance_ref(const AlignmentInput& in, const Path& p) { return advance(in, p, step_ref); }

std::optional<Path> advance_diagonal(const AlignmentInput& in, const Path& p) { return advance(in, p, step_diagonal); }

std::vector<Path> expand(const AlignmentInput& in, const Path& p) {
    std::vector<Path> successors;
    successors.reserve(3);
    for (const Step step : {Step{step_hyp}, Step{step_ref}, Step{step_diagonal}}) {
        if (std::optional<Path> q = advance(in, p, step)) {
            // Moving hands over the history's head without changing its reference count.
            successors.push_back(std::move(*q));
        }
    }
    return successors;
}

}  // namespace sorvik
