#pragma once

#include <cstdint>

namespace sorvik::beam {

// A (hypothesis index, reference index) pair packed into one 64-bit value:
// the hypothesis index's 32-bit pattern in the upper half, the reference
// index's in the lower half, so that -1 gives the half 0xFFFFFFFF.
using PairKey = std::uint64_t;

constexpr PairKey make_pair_key(std::int32_t hyp_index, std::int32_t ref_index) noexcept {
    return (static_cast<PairKey>(static_cast<std::uint32_t>(hyp_index)) << 32) |
           static_cast<PairKey>(static_cast<std::uint32_t>(ref_index));
}

}  // namespace sorvik::beam
