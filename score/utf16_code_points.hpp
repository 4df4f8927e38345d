#pragma once

// UTF-16 units to code points, in one pass over the units: a surrogate pair
// is one code point, a lone surrogate reads as U+FFFD (as a host's UTF-8
// conversion writes it).

#include <cstddef>
#include <cstdint>

namespace sorvik::score {

// True when some unit is a surrogate (of a pair or alone).
inline bool has_surrogates(const char16_t* units, std::size_t size) noexcept {
    unsigned found = 0;
    for (std::size_t i = 0; i < size; ++i) {
        found |= (units[i] & 0xF800u) == 0xD800u;
    }
    return found != 0;
}

// Code points of UTF-16 units, written to `out` (room for `size` codes);
// returns how many.
template <typename Code>
std::size_t utf16_to_code_points(const char16_t* units, std::size_t size, Code* out) noexcept {
    // Most text has no surrogate at all: one pass that the compiler
    // vectorises finds out, and the units are then widened as they stand.
    if (!has_surrogates(units, size)) {
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = static_cast<Code>(units[i]);
        }
        return size;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t unit = units[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            out[count++] = static_cast<Code>(unit);
        } else if (unit <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out[count++] = static_cast<Code>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
            ++i;
        } else {
            out[count++] = static_cast<Code>(0xFFFD);
        }
    }
    return count;
}

}  // namespace sorvik::score
