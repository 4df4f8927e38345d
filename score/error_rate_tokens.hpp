#pragma once

// The tokens of the error rates of a text: its words (runs of code points
// without Unicode White_Space) as ids shared by every text read through the
// same WordIds, and the code points of the words joined by single spaces.
// One pass over the UTF-8 text, O(length).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvik::score {

// True for the code points of the Unicode White_Space property.
bool is_white_space(std::uint32_t code_point);

// Interns words by their bytes. The views must outlive the object.
class WordIds {
public:
    std::int32_t intern(std::string_view word);

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view word;
        std::int32_t id = -1;
    };
    void grow();
    std::vector<Slot> slots_ = std::vector<Slot>(64);
    std::size_t size_ = 0;
};

struct TextTokens {
    std::vector<std::int32_t> words;
    std::vector<std::int32_t> characters;
};

// Splits well-formed UTF-8 (decoded by the cores' strict decoder,
// beam/utf8_to_code_points.hpp); throws its "bad conversion" otherwise.
TextTokens text_tokens(std::string_view utf8, WordIds& ids);

}  // namespace sorvik::score
