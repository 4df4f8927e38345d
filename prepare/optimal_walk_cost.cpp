// The lowest segment sum over every walk of the beam search's steps; see
// optimal_walk_cost.hpp.
//
// What a walk's next steps may do depends on its position and, per text, on
// whether it consumed nothing since the last close, only unmapped positions
// (delimiters), or a mapped one: the steps' closing rules ask no more of the
// last close. A segment's cost counted once is the sum of its steps' costs,
// so the sum of a walk's segments is the sum of its steps wherever they
// close; the closes only decide which steps are refused.

#include "prepare/optimal_walk_cost.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "beam/path_state.hpp"
#include "prepare/walk_flags.hpp"

namespace sorvik::prepare {

using beam::AlignmentInput;
using beam::SEGMENT_CLOSE;
using beam::SEGMENT_OPEN;
using beam::SegmentEnd;

namespace {

using namespace walk_flags;

std::size_t flags_of(int ref_flag, int hyp_flag) noexcept { return static_cast<std::size_t>(3 * ref_flag + hyp_flag); }

// The rows of the dynamic programme, one per reference position from -1,
// each with a cell per hypothesis position from -1 and FLAGS states per
// cell; `row` is the current one, `below` the next.
class LowestSum {
public:
    LowestSum(const AlignmentInput& in, std::int64_t limit)
        : in_(in), limit_(limit), width_((static_cast<std::size_t>(in.hyp_max_idx) + 2) * FLAGS),
          row_(width_, UNREACHED), below_(width_, UNREACHED) {
        row_[0] = 0;
    }

    // The lowest cost of the last cell, or UNREACHED. Each row is visited
    // only from its first to its last reached cell, and only that stretch
    // is cleared for reuse, so a bound close to the lowest sum keeps the
    // work near a band around the walks that can still finish below it.
    std::int64_t run() {
        const std::int32_t ref_max = in_.ref_max_idx;
        const std::int32_t hyp_max = in_.hyp_max_idx;
        const std::size_t last = static_cast<std::size_t>(hyp_max) + 1;
        std::size_t lo = 0;
        std::size_t hi = 0;
        for (std::int32_t r = -1; r <= ref_max; ++r) {
            const RefStep step = ref_step_after(in_, r);
            while (lo <= hi && !reached(row_, lo)) ++lo;
            while (hi > lo && !reached(row_, hi)) --hi;
            if (lo > hi) return UNREACHED;
            std::size_t end = hi;
            for (std::size_t c = lo; c <= end; ++c) {
                if (!reached(row_, c)) continue;
                const auto h = static_cast<std::int32_t>(c) - 1;
                if (r == ref_max && h == hyp_max) return best_of(row_, c);
                expand(r, h, step);
                // A step along the hypothesis reaches the next cell of this row.
                if (c == end && c < last && reached(row_, c + 1)) ++end;
            }
            std::fill(row_.begin() + static_cast<std::ptrdiff_t>(lo * FLAGS),
                      row_.begin() + static_cast<std::ptrdiff_t>((end + 1) * FLAGS), UNREACHED);
            row_.swap(below_);
            hi = std::min(end + 1, last);
        }
        return UNREACHED;
    }

private:
    static std::int64_t best_of(const std::vector<std::int64_t>& cells, std::size_t c) {
        const std::int64_t* const states = cells.data() + c * FLAGS;
        return *std::min_element(states, states + FLAGS);
    }
    static bool reached(const std::vector<std::int64_t>& cells, std::size_t c) { return best_of(cells, c) < UNREACHED; }

    // Keeps the lower cost unless the state cannot finish below the limit.
    void reach(std::int64_t& to, std::int64_t cost, std::int64_t rest) const {
        if (cost + rest < limit_) to = std::min(to, cost);
    }

    // The steps out of every state of cell (r, h).
    void expand(std::int32_t r, std::int32_t h, const RefStep& ref) {
        const std::size_t at = static_cast<std::size_t>(h + 1) * FLAGS;
        const auto [hyp_open, hyp_char, hyp_mapped, hyp_step, ref_step, diagonal, diagonal_step, rest_hyp, rest_ref,
                    rest_diagonal] = cell_steps(in_, r, h, ref);
        for (int ref_flag = 0; ref_flag < 3; ++ref_flag) {
            for (int hyp_flag = 0; hyp_flag < 3; ++hyp_flag) {
                const std::int64_t cost = row_[at + flags_of(ref_flag, hyp_flag)];
                if (cost >= UNREACHED) continue;
                if (hyp_open) {
                    // step_hyp: a ">" closes an insertion segment that read a
                    // mapped position.
                    int hyp_after = moved_onto(hyp_flag, hyp_mapped);
                    if (hyp_char == SEGMENT_CLOSE && ref_flag == NOT_MOVED && hyp_after == MAPPED)
                        hyp_after = NOT_MOVED;
                    reach(row_[at + FLAGS + flags_of(ref_flag, hyp_after)], cost + hyp_step, rest_hyp);
                }
                if (!ref.open) continue;
                // A "<" of the reference first closes the hypothesis material
                // read since the last close, when it holds a mapped position.
                const bool closes_insertion =
                    ref.character == SEGMENT_OPEN && ref_flag == NOT_MOVED && hyp_flag == MAPPED;
                const int hyp_before = closes_insertion ? NOT_MOVED : hyp_flag;
                const int ref_after = moved_onto(ref_flag, ref.mapped);
                // step_ref: a ">" must close the segment, which needs a mapped
                // position on each text that moved.
                if (ref.character != SEGMENT_CLOSE) {
                    reach(below_[at + flags_of(ref_after, hyp_before)], cost + ref_step, rest_ref);
                } else if (ref_after == MAPPED && hyp_before != MOVED) {
                    reach(below_[at + flags_of(NOT_MOVED, NOT_MOVED)], cost + ref_step, rest_ref);
                }
                if (!diagonal) continue;
                const int hyp_after = moved_onto(hyp_before, hyp_mapped);
                if (ref.character != SEGMENT_CLOSE) {
                    reach(below_[at + FLAGS + flags_of(ref_after, hyp_after)], cost + diagonal_step, rest_diagonal);
                } else if (ref_after == MAPPED && hyp_after == MAPPED) {
                    reach(below_[at + FLAGS + flags_of(NOT_MOVED, NOT_MOVED)], cost + diagonal_step, rest_diagonal);
                }
            }
        }
    }

    const AlignmentInput& in_;
    std::int64_t limit_;
    std::size_t width_;
    std::vector<std::int64_t> row_;
    std::vector<std::int64_t> below_;
};

}  // namespace

std::int64_t lowest_segment_sum(const AlignmentInput& in, std::int64_t bound) {
    const std::int64_t limit = std::min(bound, UNREACHED);
    const std::int64_t best = LowestSum(in, limit).run();
    if (best < limit) return best;
    return bound < UNREACHED ? bound : -1;
}

std::int64_t segment_sum_of(const AlignmentInput& input, const std::vector<SegmentEnd>& ends) {
    if (ends.empty()) return input.ref_max_idx < 0 && input.hyp_max_idx < 0 ? 0 : -1;
    if (ends.back().hyp_idx != input.hyp_max_idx || ends.back().ref_idx != input.ref_max_idx) return -1;
    std::int64_t sum = 0;
    for (const SegmentEnd& end : ends) sum += static_cast<std::int64_t>(end.cost);
    return sum;
}

}  // namespace sorvik::prepare
