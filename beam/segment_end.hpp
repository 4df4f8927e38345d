#pragma once

#include <cstdint>

namespace sorvik::beam {

// The end of one closed segment: the last hypothesis and reference positions
// that belong to it, and its cost counted once.
struct SegmentEnd {
    std::int32_t hyp_idx = -1;
    std::int32_t ref_idx = -1;
    double cost = 0;

    friend bool operator==(const SegmentEnd& a, const SegmentEnd& b) noexcept {
        return a.hyp_idx == b.hyp_idx && a.ref_idx == b.ref_idx && a.cost == b.cost;
    }
    friend bool operator!=(const SegmentEnd& a, const SegmentEnd& b) noexcept { return !(a == b); }
};

}  // namespace sorvik::beam
