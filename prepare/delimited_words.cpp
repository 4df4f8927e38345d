// The words of a delimited text; see delimited_words.hpp.

#include "prepare/delimited_words.hpp"

namespace sorvik::prepare {

namespace {

constexpr char32_t OPEN_MARK = U'<';
constexpr char32_t CLOSE_MARK = U'>';

}  // namespace

// Reads the text once from left to right. Passing the same table for a second text gives equal
// words equal ids across both.
DelimitedWords delimited_words(std::u32string_view text, WordIds& ids) {
    DelimitedWords words;
    words.between.emplace_back(1, -1);
    const auto n = static_cast<std::int32_t>(text.size());
    std::int32_t p = 0;
    while (p < n) {
        if (text[static_cast<std::size_t>(p)] == OPEN_MARK) {
            std::int32_t q = p + 1;
            // Stopping at a second "<" keeps words free of nested marks: "<a<b>" yields the word
            // "b" (open 2, close 4), with positions 0 and 1 outside it.
            while (q < n && text[static_cast<std::size_t>(q)] != CLOSE_MARK &&
                   text[static_cast<std::size_t>(q)] != OPEN_MARK)
                ++q;
            if (q < n && text[static_cast<std::size_t>(q)] == CLOSE_MARK) {
                const std::u32string word(
                    text.substr(static_cast<std::size_t>(p + 1), static_cast<std::size_t>(q - p - 1)));
                // A word already in the table keeps its id; a new one gets the table's size before
                // insertion, so ids run from 0 without gaps.
                const auto found = ids.emplace(word, static_cast<std::int32_t>(ids.size())).first;
                words.open.push_back(p);
                words.close.push_back(q);
                words.ids.push_back(found->second);
                // The word's own ">" heads the next list, so no list is empty and there is one
                // more list than words.
                words.between.emplace_back(1, q);
                p = q + 1;
                continue;
            }
        }
        words.between.back().push_back(p);
        ++p;
    }
    return words;
}

}  // namespace sorvik::prepare
