#pragma once

// The words of a delimited text: the spans from a "<" to the next ">", each
// with an id shared by equal words, and the positions that lie inside no
// word.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvik::prepare {

struct DelimitedWords {
    std::vector<std::int32_t> open;   // position of word k's "<"
    std::vector<std::int32_t> close;  // position of word k's ">"
    std::vector<std::int32_t> ids;    // equal words share an id
    // between[k]: the positions (-1 included for k = 0) with k words
    // complete that lie inside no word.
    std::vector<std::vector<std::int32_t>> between;
};

// Word ids, shared by the texts that are laid out with the same table.
using WordIds = std::unordered_map<std::u32string, std::int32_t>;

DelimitedWords delimited_words(std::u32string_view text, WordIds& ids);

}  // namespace sorvik::prepare
