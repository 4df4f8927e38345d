#pragma once

// Reads the two sides of a distance call into integer tokens: a string into
// its code points, an array of strings into one code per element. O(length)
// time; strings of up to INLINE_UNITS units need no allocation.
//
// Codes agree with the tokens of the matrix functions, which compare UTF-8
// bytes: a surrogate pair is one code point, a lone surrogate reads as
// U+FFFD (as the host's UTF-8 conversion writes it), an array element of
// exactly one code point gets that code point, so "ab" and ["a", "b"] are
// the same tokens, and every other element an interned code above the last
// code point, equal for equal elements within the call.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "score/utf16_code_points.hpp"

namespace sorvik::binding::tools {

using score::has_surrogates;
using score::utf16_to_code_points;

// Reads a string of fewer than `capacity` units into `units` and returns
// true; returns false for a value that is no string or a longer string.
bool read_short_string(napi_env env, napi_value value, char16_t* units, std::size_t capacity, std::size_t& size);

// The codes of one side, in an inline buffer or, for long values, on the heap.
class TokenCodes {
public:
    static constexpr std::size_t INLINE_UNITS = 256;

    const std::uint32_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

    // Room for `size` codes; the previous content is lost.
    std::uint32_t* reserve(std::size_t size);
    void set_size(std::size_t size) noexcept { size_ = size; }

private:
    std::uint32_t inline_[INLINE_UNITS];
    std::vector<std::uint32_t> heap_;
    std::uint32_t* data_ = inline_;
    std::size_t size_ = 0;
};

// Reads strings and arrays of strings; one reader serves both sides of a
// pair, so that equal array elements get equal codes on both sides.
class TokenCodeReader {
public:
    // `value` must be a string or an array of strings: anything else fails
    // with "<name> must be a string or an array of strings", an element that
    // is no string with the host's "A string was expected" (TypeErrors both).
    void read(napi_env env, napi_value value, const char* name, TokenCodes& out);

private:
    // The UTF-16 units of a string, in units_ (inline) or long_units_.
    const char16_t* read_units(napi_env env, napi_value value, std::size_t& size);
    std::uint32_t element_code(const char16_t* units, std::size_t size);

    char16_t units_[TokenCodes::INLINE_UNITS];
    std::vector<char16_t> long_units_;
    std::u32string key_;
    std::unordered_map<std::u32string, std::uint32_t> interned_;
};

}  // namespace sorvik::binding::tools
