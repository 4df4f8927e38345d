#pragma once

#include <string>
#include <string_view>

namespace sorvik {

// Standard UTF-8 to UTF-32 decoding, one code point per encoded character.
// Throws std::runtime_error("bad conversion") for text that cannot be decoded:
// a byte that cannot begin a sequence, a sequence cut short by the end of the
// text or continued by a byte that is no continuation byte, an overlong form,
// a surrogate, or a value above 0x10FFFF. Plain C++, so that native tests and
// fuzzers can use it without a host.
std::u32string utf8_to_code_points(std::string_view bytes);

}  // namespace sorvik
