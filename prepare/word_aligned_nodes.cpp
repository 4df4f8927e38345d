// The word-level edit alignment of two delimited texts (a backward matrix of
// word costs and one forward row at a time) and the character cells that
// follow it; see word_aligned_nodes.hpp.

#include "word_aligned_nodes.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace sorvik::prepare {

namespace {

constexpr char32_t OPEN_MARK = U'<';
constexpr char32_t CLOSE_MARK = U'>';

// The words of one delimited text and the positions between them.
struct WordLayout {
    std::vector<std::int32_t> open;   // position of word k's "<"
    std::vector<std::int32_t> close;  // position of word k's ">"
    std::vector<std::int32_t> ids;    // equal words share an id
    // between[k]: the positions (-1 included for k = 0) with k words
    // complete that lie inside no word.
    std::vector<std::vector<std::int32_t>> between;
};

WordLayout layout_of(std::u32string_view text, std::unordered_map<std::u32string, std::int32_t>& ids) {
    WordLayout words;
    words.between.emplace_back(1, -1);
    const auto n = static_cast<std::int32_t>(text.size());
    std::int32_t p = 0;
    while (p < n) {
        if (text[static_cast<std::size_t>(p)] == OPEN_MARK) {
            std::int32_t q = p + 1;
            while (q < n && text[static_cast<std::size_t>(q)] != CLOSE_MARK && text[static_cast<std::size_t>(q)] != OPEN_MARK) ++q;
            if (q < n && text[static_cast<std::size_t>(q)] == CLOSE_MARK) {
                const std::u32string word(text.substr(static_cast<std::size_t>(p + 1), static_cast<std::size_t>(q - p - 1)));
                const auto found = ids.emplace(word, static_cast<std::int32_t>(ids.size())).first;
                words.open.push_back(p);
                words.close.push_back(q);
                words.ids.push_back(found->second);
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

bool near_diagonal(std::int32_t h_offset, std::int32_t hyp_length, std::int32_t r_offset, std::int32_t ref_length) {
    // |h/b - r/a| <= 3/20 + 1/(2 min(a, b)), times 20 a b.
    const std::int64_t skew = std::llabs(std::int64_t{h_offset} * ref_length - std::int64_t{r_offset} * hyp_length);
    const std::int64_t bound =
        3 * std::int64_t{ref_length} * hyp_length + 10 * std::int64_t{std::max(ref_length, hyp_length)};
    return 20 * skew <= bound;
}

void push_cell(std::vector<std::int32_t>& nodes, std::int32_t h, std::int32_t r) {
    nodes.push_back(h);
    nodes.push_back(r);
}

}  // namespace

std::vector<std::int32_t> find_word_aligned_nodes(std::u32string_view ref, std::u32string_view hyp) {
    std::unordered_map<std::u32string, std::int32_t> ids;
    const WordLayout r_words = layout_of(ref, ids);
    const WordLayout h_words = layout_of(hyp, ids);
    const std::size_t m = r_words.ids.size();
    const std::size_t n = h_words.ids.size();
    const std::size_t width = m + 1;
    auto sub = [&](std::size_t i, std::size_t j) { return h_words.ids[i] == r_words.ids[j] ? 0 : 1; };

    // backward[i][j]: least word cost from i hypothesis and j reference words done to the end.
    std::vector<std::int32_t> backward((n + 1) * width);
    for (std::size_t i = n + 1; i-- > 0;) {
        for (std::size_t j = m + 1; j-- > 0;) {
            std::int32_t best = (i == n && j == m) ? 0 : INT32_MAX;
            if (i < n) best = std::min(best, backward[(i + 1) * width + j] + 1);
            if (j < m) best = std::min(best, backward[i * width + j + 1] + 1);
            if (i < n && j < m) best = std::min(best, backward[(i + 1) * width + j + 1] + sub(i, j));
            backward[i * width + j] = best;
        }
    }
    const std::int32_t total = backward[0];

    std::vector<std::int32_t> nodes;
    std::vector<std::int32_t> forward(width);
    std::vector<std::int32_t> next(width);
    for (std::size_t j = 0; j <= m; ++j) forward[j] = static_cast<std::int32_t>(j);
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            const std::int32_t f = forward[j];
            if (f + backward[i * width + j] != total) continue;
            for (const std::int32_t h : h_words.between[i])
                for (const std::int32_t r : r_words.between[j]) push_cell(nodes, h, r);
            if (i < n && j < m && f + sub(i, j) + backward[(i + 1) * width + j + 1] == total) {
                const std::int32_t h_open = h_words.open[i];
                const std::int32_t b = h_words.close[i] - h_open;
                const std::int32_t r_open = r_words.open[j];
                const std::int32_t a = r_words.close[j] - r_open;
                for (std::int32_t h = h_open; h < h_open + b; ++h)
                    for (std::int32_t r = r_open; r < r_open + a; ++r)
                        if (near_diagonal(h - h_open, b, r - r_open, a)) push_cell(nodes, h, r);
            }
            if (i < n && f + 1 + backward[(i + 1) * width + j] == total) {
                for (std::int32_t h = h_words.open[i]; h < h_words.close[i]; ++h)
                    for (const std::int32_t r : r_words.between[j]) push_cell(nodes, h, r);
            }
            if (j < m && f + 1 + backward[i * width + j + 1] == total) {
                for (const std::int32_t h : h_words.between[i])
                    for (std::int32_t r = r_words.open[j]; r < r_words.close[j]; ++r) push_cell(nodes, h, r);
            }
        }
        if (i == n) break;
        next[0] = forward[0] + 1;
        for (std::size_t j = 1; j <= m; ++j) {
            next[j] = std::min({forward[j] + 1, next[j - 1] + 1, forward[j - 1] + sub(i, j - 1)});
        }
        forward.swap(next);
    }
    return nodes;
}

}  // namespace sorvik::prepare
