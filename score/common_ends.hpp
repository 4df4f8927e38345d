#pragma once

// Drops the common prefix and suffix of two token sequences, O(length of
// the common ends). Under both cost models some cheapest alignment matches
// them, so the distance of what is left is the distance of the whole.

#include <cstddef>
#include <cstdint>

namespace sorvik::score {

template <typename Token>
inline void drop_common_ends(const Token*& a, std::size_t& a_size, const Token*& b, std::size_t& b_size) noexcept {
    while (a_size > 0 && b_size > 0 && *a == *b) {
        ++a;
        ++b;
        --a_size;
        --b_size;
    }
    while (a_size > 0 && b_size > 0 && a[a_size - 1] == b[b_size - 1]) {
        --a_size;
        --b_size;
    }
}

}  // namespace sorvik::score
