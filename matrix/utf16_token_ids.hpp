#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::matrix {

// Gives ids to tokens read as UTF-16 text (JavaScript strings), equal to the
// ids TokenInterner gives their UTF-8 form: a token of one code point gets
// its UTF-8 bytes packed, every other token an id of the interned range,
// equal texts equal ids. A lone surrogate stands for U+FFFD, as in the UTF-8
// form of the string. Expected constant time per token unit; the distinct
// tokens are found through an open-addressing table that points into the
// caller's text, which must outlive the interner.
class Utf16TokenInterner {
public:
    // Appends the id of each of `count` tokens of `units`, cut into tokens of
    // the successive `lengths` (in UTF-16 units), and returns the units they
    // took. The units are rewritten in place (lone surrogates by U+FFFD).
    std::size_t append_ids(char16_t* units, const std::int32_t* lengths, std::size_t count,
                           std::vector<std::int32_t>& ids);

private:
    struct Slot {
        std::uint64_t hash = 0;
        const char16_t* units = nullptr;
        std::size_t length = 0;
        std::int32_t id = 0;  // 0: empty (no interned id is 0)
    };

    std::int32_t id_of(std::u16string_view token);
    void grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace sorvik::matrix
