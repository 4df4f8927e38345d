// The word-level edit alignment of two delimited texts (backward rows of
// word costs kept in blocks, one forward row at a time) and the character
// cells that follow it; see word_aligned_nodes.hpp.

#include "word_aligned_nodes.hpp"

#include <algorithm>
#include <cmath>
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

    // Backward row i (least word cost from i hypothesis and j reference
    // words done to the end) from row i + 1; row n from nothing.
    auto backward_row = [&](std::size_t i, const std::int32_t* below, std::int32_t* row) {
        for (std::size_t j = m + 1; j-- > 0;) {
            std::int32_t best = (i == n && j == m) ? 0 : INT32_MAX;
            if (i < n) best = std::min(best, below[j] + 1);
            if (j < m) best = std::min(best, row[j + 1] + 1);
            if (i < n && j < m) best = std::min(best, below[j + 1] + sub(i, j));
            row[j] = best;
        }
    };
    // The backward rows are kept every `height` rows and recomputed block by
    // block as the forward pass reaches them: memory about 2 sqrt(n) rows.
    const std::size_t height = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n + 1))));
    std::vector<std::vector<std::int32_t>> checkpoints(n / height + 1);
    {
        std::vector<std::int32_t> below(width);
        std::vector<std::int32_t> row(width);
        for (std::size_t i = n + 1; i-- > 0;) {
            backward_row(i, below.data(), row.data());
            if (i % height == 0) checkpoints[i / height] = row;
            row.swap(below);
        }
    }
    const std::int32_t total = checkpoints[0][0];
    // block[k]: backward row block_start + k, for the rows up to the next
    // checkpoint (or n).
    std::vector<std::vector<std::int32_t>> block(height + 1, std::vector<std::int32_t>(width));
    std::size_t block_start = 0;
    auto load_block = [&](std::size_t start) {
        block_start = start;
        const std::size_t end = std::min(start + height, n);
        if (end % height == 0 && end / height < checkpoints.size()) {
            block[end - start] = checkpoints[end / height];
        } else {
            backward_row(end, nullptr, block[end - start].data());
        }
        for (std::size_t i = end; i-- > start;) backward_row(i, block[i + 1 - start].data(), block[i - start].data());
    };
    auto backward_at = [&](std::size_t i, std::size_t j) { return block[i - block_start][j]; };

    std::vector<std::int32_t> nodes;
    std::vector<std::int32_t> forward(width);
    std::vector<std::int32_t> next(width);
    for (std::size_t j = 0; j <= m; ++j) forward[j] = static_cast<std::int32_t>(j);
    for (std::size_t i = 0; i <= n; ++i) {
        if (i % height == 0) load_block(i);
        for (std::size_t j = 0; j <= m; ++j) {
            const std::int32_t f = forward[j];
            if (f + backward_at(i, j) != total) continue;
            for (const std::int32_t h : h_words.between[i])
                for (const std::int32_t r : r_words.between[j]) push_cell(nodes, h, r);
            if (i < n && j < m && f + sub(i, j) + backward_at(i + 1, j + 1) == total) {
                const std::int32_t h_open = h_words.open[i];
                const std::int32_t b = h_words.close[i] - h_open;
                const std::int32_t r_open = r_words.open[j];
                const std::int32_t a = r_words.close[j] - r_open;
                for (std::int32_t h = h_open; h < h_open + b; ++h)
                    for (std::int32_t r = r_open; r < r_open + a; ++r)
                        if (near_diagonal(h - h_open, b, r - r_open, a)) push_cell(nodes, h, r);
            }
            if (i < n && f + 1 + backward_at(i + 1, j) == total) {
                for (std::int32_t h = h_words.open[i]; h < h_words.close[i]; ++h)
                    for (const std::int32_t r : r_words.between[j]) push_cell(nodes, h, r);
            }
            if (j < m && f + 1 + backward_at(i, j + 1) == total) {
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
