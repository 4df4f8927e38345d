#pragma once

// The number of set bits of a 64-bit word, O(1) with the compiler's builtin.

#include <cstdint>

namespace sorvik::score {

inline int popcount64(std::uint64_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_popcountll(x);
#else
    int count = 0;
    for (; x != 0; x &= x - 1) {
        ++count;
    }
    return count;
#endif
}

}  // namespace sorvik::score
