#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// Gives ids to tokens read as UTF-16 text (JavaScript strings), equal to the
// ids TokenInterner gives their UTF-8 form: a token of one code point gets
// its UTF-8 bytes packed, every other token an id of the interned range,
// equal texts equal ids. A lone surrogate stands for U+FFFD, as in the UTF-8
// form of the string. Expected constant time per token unit; the distinct
// tokens are kept in one buffer and an open-addressing table.
class Utf16TokenInterner {
public:
    // Appends the id of each token of `text`, cut into tokens of the
    // successive `lengths` (in UTF-16 units, summing to text.size()). The
    // units of `text` are rewritten in place (lone surrogates by U+FFFD).
    void append_ids(std::u16string& text, const std::int32_t* lengths, std::size_t count,
                    std::vector<std::int32_t>& ids);

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::int32_t id = 0;  // 0: empty (no interned id is 0)
    };

    std::int32_t id_of(std::u16string_view token);
    void grow();

    std::u16string distinct_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace sorvik
