#pragma once

// What the dynamic programmes over the walks of the search's steps keep per
// text besides the position (optimal_walk_cost.cpp, cheapest_walk.cpp): the
// steps' closing rules ask only whether a text consumed nothing since the
// last close, only unmapped positions (delimiters), or a mapped one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "beam/alignment_input.hpp"

namespace sorvik::prepare::walk_flags {

constexpr std::int64_t UNREACHED = std::numeric_limits<std::int64_t>::max() / 4;

constexpr int NOT_MOVED = 0;
constexpr int MOVED = 1;
constexpr int MAPPED = 2;
constexpr std::size_t FLAGS = 9;  // 3 * reference flag + hypothesis flag

inline int moved_onto(int flag, bool mapped) noexcept { return mapped ? MAPPED : std::max(flag, MOVED); }

// Every code point that one text has left beyond the other is consumed
// alone, at a cost of 1 at least.
inline std::int64_t rest_at_least(std::int32_t ref_left, std::int32_t hyp_left) noexcept {
    return ref_left > hyp_left ? ref_left - hyp_left : hyp_left - ref_left;
}

// What the next reference position (a row's) allows, and costs.
struct RefStep {
    bool open;
    char32_t character;
    std::int32_t type;
    bool mapped;
};

// The step onto the reference position after `r`, or a closed one at the end.
inline RefStep ref_step_after(const beam::AlignmentInput& in, std::int32_t r) noexcept {
    const bool open = r < in.ref_max_idx;
    const auto next = static_cast<std::size_t>(r + 1);
    return RefStep{open, open ? in.ref[next] : 0, open ? in.ref_char_types[next] : 0,
                   open && in.ref_index_map[next] >= 0};
}

// What the steps out of cell (r, h) may do and cost, the reference's side
// given by `ref`, and the least the rest costs after each: the same rules
// and costs as beam/path_state.hpp.
struct CellSteps {
    bool hyp_open;
    char32_t hyp_char;
    bool hyp_mapped;
    std::int64_t hyp_step;
    std::int64_t ref_step;
    bool diagonal;  // a match, or a substitution between typed characters
    std::int64_t diagonal_step;
    std::int64_t rest_hyp;
    std::int64_t rest_ref;
    std::int64_t rest_diagonal;
};

inline CellSteps cell_steps(const beam::AlignmentInput& in, std::int32_t r, std::int32_t h, const RefStep& ref) {
    const std::int32_t ref_max = in.ref_max_idx;
    const std::int32_t hyp_max = in.hyp_max_idx;
    const std::int64_t surcharge = !in.is_backtrace_node(h, r);
    const bool hyp_open = h < hyp_max;
    const auto next = static_cast<std::size_t>(h + 1);
    const char32_t hyp_char = hyp_open ? in.hyp[next] : 0;
    const std::int32_t hyp_type = hyp_open ? in.hyp_char_types[next] : 0;
    const bool match = ref.open && hyp_open && ref.character == hyp_char;
    return CellSteps{
        hyp_open,
        hyp_char,
        hyp_open && in.hyp_index_map[next] >= 0,
        1 + static_cast<std::int64_t>(hyp_type != 0) * (1 + surcharge),
        1 + static_cast<std::int64_t>(ref.type != 0) * (1 + surcharge),
        ref.open && hyp_open && (match || (ref.type != 0 && hyp_type != 0)),
        match ? 0 : 2 + static_cast<std::int64_t>(ref.type != hyp_type) + surcharge,
        rest_at_least(ref_max - r, hyp_max - h - 1),
        rest_at_least(ref_max - r - 1, hyp_max - h),
        rest_at_least(ref_max - r - 1, hyp_max - h - 1),
    };
}

}  // namespace sorvik::prepare::walk_flags
