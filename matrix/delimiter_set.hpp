#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace sorvik::matrix {

// The word delimiters "<" and ">".
using DelimiterSet = std::unordered_set<std::string>;

const DelimiterSet& delimiter_set() noexcept;

// True when the whole token is one of the delimiters, byte for byte; a token
// that merely contains or repeats a delimiter is no delimiter.
bool is_delimiter(std::string_view token);

}  // namespace sorvik::matrix
