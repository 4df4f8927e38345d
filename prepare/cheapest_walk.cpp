// The cheapest walk by dynamic programming; see cheapest_walk.hpp.
//
// A state of a cell is what the steps' closing rules ask of the walk there
// (per text: nothing consumed since the last close, only unmapped positions,
// or a mapped one; as in optimal_walk_cost.cpp) and the weight its open
// segment is priced at, once or twice. A segment priced once may not consume
// both texts; one priced twice must have consumed both when it closes (a
// state priced twice that has not is only ever dearer than its twin priced
// once, so it may stand). Each state keeps the step and the state it was
// reached from, and the walk is read back from the last cell and replayed
// through the search's own step functions, which report its segment ends.

#include "prepare/cheapest_walk.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "beam/path_state.hpp"
#include "prepare/walk_flags.hpp"

namespace sorvik::prepare {

using beam::PathState;
using beam::SEGMENT_CLOSE;
using beam::SEGMENT_OPEN;
using beam::Successor;

namespace {

using namespace walk_flags;

constexpr std::size_t STATES = 2 * FLAGS;  // priced once, then priced twice

// The byte kept per state: the step that reached it (0 for none) above the
// state it was reached from.
constexpr std::uint8_t STEP_HYP = 1;
constexpr std::uint8_t STEP_REF = 2;
constexpr std::uint8_t STEP_DIAGONAL = 3;
constexpr int STEP_SHIFT = 5;
constexpr std::uint8_t FROM_MASK = (1u << STEP_SHIFT) - 1;

// The index of the lowest set bit of a word that has one.
int count_trailing_zeros(std::uint32_t bits) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(bits);
#else
    int count = 0;
    for (; (bits & 1u) == 0; bits >>= 1) ++count;
    return count;
#endif
}

// What a unit of step cost weighs in a segment priced once, and twice: its
// part of the rank, RANK_WEIGHT times, and of the segment sum.
constexpr std::int64_t ONCE_UNIT = RANK_WEIGHT + 1;
constexpr std::int64_t TWICE_UNIT = 2 * RANK_WEIGHT + 1;

std::size_t state_of(int twice, int ref_flag, int hyp_flag) noexcept {
    return static_cast<std::size_t>(twice) * FLAGS + static_cast<std::size_t>(3 * ref_flag + hyp_flag);
}

class CheapestWalk {
public:
    CheapestWalk(const AlignmentInput& in, std::int64_t limit)
        : in_(in), limit_(limit), cells_(static_cast<std::size_t>(in.hyp_max_idx) + 2), width_(cells_ * STATES),
          row_(width_, UNREACHED), below_(width_, UNREACHED), row_mask_(cells_, 0), below_mask_(cells_, 0),
          back_(new std::uint8_t[(static_cast<std::size_t>(in.ref_max_idx) + 2) * width_]) {
        row_mask_[0] = (1u << state_of(0, NOT_MOVED, NOT_MOVED)) | (1u << state_of(1, NOT_MOVED, NOT_MOVED));
        row_[state_of(0, NOT_MOVED, NOT_MOVED)] = 0;
        row_[state_of(1, NOT_MOVED, NOT_MOVED)] = 0;
        back_[state_of(0, NOT_MOVED, NOT_MOVED)] = 0;
        back_[state_of(1, NOT_MOVED, NOT_MOVED)] = 0;
    }

    std::vector<SegmentEnd> run() {
        const std::int32_t ref_max = in_.ref_max_idx;
        const std::int32_t hyp_max = in_.hyp_max_idx;
        const std::size_t last = static_cast<std::size_t>(hyp_max) + 1;
        std::size_t lo = 0;
        std::size_t hi = 0;
        for (std::int32_t r = -1; r <= ref_max; ++r) {
            const RefStep step = ref_step_after(in_, r);
            while (lo <= hi && row_mask_[lo] == 0) ++lo;
            while (hi > lo && row_mask_[hi] == 0) --hi;
            if (lo > hi) return {};
            std::size_t end = hi;
            for (std::size_t c = lo; c <= end; ++c) {
                if (row_mask_[c] == 0) continue;
                const auto h = static_cast<std::int32_t>(c) - 1;
                if (r == ref_max && h == hyp_max) return walk_back(r, c);
                expand(r, h, step);
                if (c == end && c < last && row_mask_[c + 1] != 0) ++end;
            }
            std::fill(row_.begin() + static_cast<std::ptrdiff_t>(lo * STATES),
                      row_.begin() + static_cast<std::ptrdiff_t>((end + 1) * STATES), UNREACHED);
            std::fill(row_mask_.begin() + static_cast<std::ptrdiff_t>(lo),
                      row_mask_.begin() + static_cast<std::ptrdiff_t>(end + 1), 0u);
            row_.swap(below_);
            row_mask_.swap(below_mask_);
            hi = std::min(end + 1, last);
        }
        return {};
    }

private:
    std::uint8_t* back_at(std::int32_t r, std::size_t c) const {
        return back_.get() + static_cast<std::size_t>(r + 1) * width_ + c * STATES;
    }

    // The states of one cell: their costs, their steps back, and which of
    // them are reached.
    struct Cell {
        std::int64_t* cost;
        std::uint8_t* back;
        std::uint32_t* reached;
    };

    // Keeps the lower cost, and the step that reached it, unless the state
    // cannot finish below the limit.
    void reach(const Cell& to, std::size_t state, std::int64_t cost, std::int64_t rest, std::uint8_t code) const {
        if (cost + rest < limit_ && cost < to.cost[state]) {
            to.cost[state] = cost;
            to.back[state] = code;
            *to.reached |= 1u << state;
        }
    }

    // Both weights for the segment a close begins.
    void reach_opened(const Cell& to, int ref_flag, int hyp_flag, std::int64_t cost, std::int64_t step_cost,
                      std::int64_t rest, std::uint8_t code) const {
        reach(to, state_of(0, ref_flag, hyp_flag), cost + ONCE_UNIT * step_cost, rest, code);
        reach(to, state_of(1, ref_flag, hyp_flag), cost + TWICE_UNIT * step_cost, rest, code);
    }

    void expand(std::int32_t r, std::int32_t h, const RefStep& ref) {
        const std::size_t c = static_cast<std::size_t>(h + 1);
        const auto [hyp_open, hyp_char, hyp_mapped, hyp_step, ref_step, diagonal, diagonal_step, rest_hyp_left,
                    rest_ref_left, rest_diagonal_left] = cell_steps(in_, r, h, ref);
        const std::int64_t rest_hyp = ONCE_UNIT * rest_hyp_left;
        const std::int64_t rest_ref = ONCE_UNIT * rest_ref_left;
        const std::int64_t rest_diagonal = ONCE_UNIT * rest_diagonal_left;
        std::int64_t* const here = row_.data() + c * STATES;
        const Cell right{here + STATES, back_at(r, c + 1), &row_mask_[std::min(c + 1, cells_ - 1)]};
        const Cell down{below_.data() + c * STATES, back_at(r + 1, c), &below_mask_[c]};
        const Cell down_right{below_.data() + (c + 1) * STATES, back_at(r + 1, c + 1),
                              &below_mask_[std::min(c + 1, cells_ - 1)]};
        // Only the states reached, lowest first.
        for (std::uint32_t states = row_mask_[c]; states != 0; states &= states - 1) {
            const auto from = static_cast<std::size_t>(count_trailing_zeros(states));
            const int twice = from >= FLAGS;
            const int ref_flag = static_cast<int>(from % FLAGS) / 3;
            const int hyp_flag = static_cast<int>(from % FLAGS) % 3;
            const std::int64_t unit = twice ? TWICE_UNIT : ONCE_UNIT;
            const std::int64_t cost = here[from];
            const auto code = [from](std::uint8_t step) {
                return static_cast<std::uint8_t>((step << STEP_SHIFT) | from);
            };
            if (hyp_open) {
                // step_hyp: a ">" closes an insertion segment that read
                // a mapped position, a segment of one text.
                const int hyp_after = moved_onto(hyp_flag, hyp_mapped);
                if (hyp_char == SEGMENT_CLOSE && ref_flag == NOT_MOVED && hyp_after == MAPPED) {
                    if (!twice) {
                        reach_opened(right, NOT_MOVED, NOT_MOVED, cost + ONCE_UNIT * hyp_step, 0, rest_hyp,
                                     code(STEP_HYP));
                    }
                } else if (twice || ref_flag == NOT_MOVED) {
                    reach(right, state_of(twice, ref_flag, hyp_after), cost + unit * hyp_step, rest_hyp,
                          code(STEP_HYP));
                }
            }
            if (!ref.open) continue;
            // A "<" of the reference first closes the hypothesis
            // material read since the last close, when it holds a
            // mapped position: a segment of one text, and the step
            // begins the next.
            const bool closes_insertion = ref.character == SEGMENT_OPEN && ref_flag == NOT_MOVED && hyp_flag == MAPPED;
            if (closes_insertion && twice) continue;
            const int hyp_before = closes_insertion ? NOT_MOVED : hyp_flag;
            const int ref_after = moved_onto(ref_flag, ref.mapped);
            // step_ref
            if (closes_insertion) {
                reach_opened(down, ref_after, NOT_MOVED, cost, ref_step, rest_ref, code(STEP_REF));
            } else if (ref.character != SEGMENT_CLOSE) {
                if (twice || hyp_before == NOT_MOVED) {
                    reach(down, state_of(twice, ref_after, hyp_before), cost + unit * ref_step, rest_ref,
                          code(STEP_REF));
                }
            } else if (ref_after == MAPPED && hyp_before != MOVED && twice == (hyp_before == MAPPED)) {
                // A ">" closes the segment, which needs a mapped
                // position on each text that moved.
                reach_opened(down, NOT_MOVED, NOT_MOVED, cost + unit * ref_step, 0, rest_ref, code(STEP_REF));
            }
            if (!diagonal) continue;
            // A diagonal step consumes both texts: its segment is priced
            // twice (a new one, after an insertion closed at a "<").
            if (!twice && !closes_insertion) continue;
            const int hyp_after = moved_onto(hyp_before, hyp_mapped);
            if (ref.character != SEGMENT_CLOSE) {
                reach(down_right, state_of(1, ref_after, hyp_after), cost + TWICE_UNIT * diagonal_step, rest_diagonal,
                      code(STEP_DIAGONAL));
            } else if (ref_after == MAPPED && hyp_after == MAPPED) {
                reach_opened(down_right, NOT_MOVED, NOT_MOVED, cost + TWICE_UNIT * diagonal_step, 0, rest_diagonal,
                             code(STEP_DIAGONAL));
            }
        }
    }

    // The steps back from the cheapest state of the last cell that has just
    // closed a segment, replayed from the start through the search's step
    // functions, which report the segment ends.
    std::vector<SegmentEnd> walk_back(std::int32_t r, std::size_t c) const {
        // A walk that closed its last segment here has consumed nothing
        // since: both texts' flags are back to NOT_MOVED.
        const std::int64_t* const states = row_.data() + c * STATES;
        std::size_t state = state_of(0, NOT_MOVED, NOT_MOVED);
        if (states[state_of(1, NOT_MOVED, NOT_MOVED)] < states[state]) state = state_of(1, NOT_MOVED, NOT_MOVED);
        const std::int64_t weight = states[state];
        if (weight >= UNREACHED) return {};
        std::vector<std::uint8_t> steps;
        steps.reserve(static_cast<std::size_t>(in_.ref_max_idx + in_.hyp_max_idx + 2));
        for (;;) {
            const std::uint8_t code = back_at(r, c)[state];
            const auto step = static_cast<std::uint8_t>(code >> STEP_SHIFT);
            if (step == 0) break;
            steps.push_back(step);
            state = code & FROM_MASK;
            if (step != STEP_HYP) --r;
            if (step != STEP_REF) --c;
        }
        std::vector<SegmentEnd> ends;
        PathState p;
        Successor s;
        for (auto k = steps.size(); k-- > 0;) {
            const std::int64_t surcharge = beam::surcharge_at(in_, p);
            const bool made = steps[k] == STEP_HYP   ? beam::step_hyp(in_, p, surcharge, s)
                              : steps[k] == STEP_REF ? beam::step_ref(in_, p, surcharge, s)
                                                     : beam::step_diagonal(in_, p, surcharge, s);
            if (!made) return {};
            p = s.state;
            if (s.closes) {
                ends.push_back(SegmentEnd{p.closed_hyp_idx, p.closed_ref_idx, static_cast<double>(s.closed_cost)});
            }
        }
        // The replay must be the walk the programme priced, closed at the end.
        std::int64_t sum = 0;
        for (const SegmentEnd& end : ends) sum += static_cast<std::int64_t>(end.cost);
        if (!beam::is_finished(in_, p) || p.pending_cost != 0 ||
            RANK_WEIGHT * beam::projected_cost(p) + sum != weight) {
            return {};
        }
        if (!ends.empty() && (ends.back().hyp_idx != in_.hyp_max_idx || ends.back().ref_idx != in_.ref_max_idx)) {
            return {};
        }
        return ends;
    }

    const AlignmentInput& in_;
    std::int64_t limit_;
    std::size_t cells_;
    std::size_t width_;
    std::vector<std::int64_t> row_;
    std::vector<std::int64_t> below_;
    // Per cell of each row, a bit per reached state.
    std::vector<std::uint32_t> row_mask_;
    std::vector<std::uint32_t> below_mask_;
    std::unique_ptr<std::uint8_t[]> back_;
};

}  // namespace

std::vector<SegmentEnd> cheapest_walk(const AlignmentInput& input, std::int64_t bound) {
    return CheapestWalk(input, std::min(bound, UNREACHED)).run();
}

double cheapest_walk_bytes(const AlignmentInput& input) {
    return (static_cast<double>(input.ref_max_idx) + 2) * (static_cast<double>(input.hyp_max_idx) + 2) *
           static_cast<double>(STATES);
}

std::int64_t walk_weight_of(const std::vector<SegmentEnd>& ends) {
    std::int64_t weight = 0;
    std::int32_t hyp_idx = -1;
    std::int32_t ref_idx = -1;
    for (const SegmentEnd& end : ends) {
        const auto cost = static_cast<std::int64_t>(end.cost);
        weight += (end.hyp_idx != hyp_idx && end.ref_idx != ref_idx ? TWICE_UNIT : ONCE_UNIT) * cost;
        hyp_idx = end.hyp_idx;
        ref_idx = end.ref_idx;
    }
    return weight;
}

}  // namespace sorvik::prepare
