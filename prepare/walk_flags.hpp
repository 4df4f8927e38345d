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

}  // namespace sorvik::prepare::walk_flags
