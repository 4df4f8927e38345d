// The word-level edit alignment of two delimited texts (backward rows of
// word costs kept in blocks, one forward row at a time) and the character
// cells that follow it; see word_aligned_nodes.hpp.

#include "word_aligned_nodes.hpp"

#include "delimited_words.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sorvik::prepare {

namespace {

// The band across a word pair of lengths a and b, times 20: |h/b - r/a| <=
// 3/20 + 1/(2 min(a, b)), but at most MAX_BAND_WIDTH / min(a, b), so that a
// pair of long words has about 2 MAX_BAND_WIDTH max(a, b) cells in its band
// rather than 3/10 a b (words of up to 209 characters keep the first bound).
constexpr std::int64_t MAX_BAND_WIDTH = 32;

std::int64_t band_bound(std::int32_t hyp_length, std::int32_t ref_length) {
    const std::int64_t longer = std::max(ref_length, hyp_length);
    return std::min(3 * std::int64_t{ref_length} * hyp_length + 10 * longer, 20 * MAX_BAND_WIDTH * longer);
}

bool near_diagonal(std::int32_t h_offset, std::int32_t hyp_length, std::int32_t r_offset, std::int32_t ref_length,
                   std::int64_t bound) {
    const std::int64_t skew = std::llabs(std::int64_t{h_offset} * ref_length - std::int64_t{r_offset} * hyp_length);
    return 20 * skew <= bound;
}

// Pushes the cells of the band across the word pair from (h_open, r_open),
// row by row, visiting only the columns near each row's part of the band.
void push_band(std::vector<std::int32_t>& nodes, std::int32_t h_open, std::int32_t b, std::int32_t r_open,
               std::int32_t a) {
    const std::int64_t bound = band_bound(b, a);
    for (std::int32_t x = 0; x < b; ++x) {
        // 20 |x a - y b| <= bound  <=>  y within (20 x a -/+ bound) / (20 b).
        const std::int64_t centre = 20 * std::int64_t{x} * a;
        const std::int64_t lo = std::max<std::int64_t>(0, (centre - bound) / (20 * std::int64_t{b}) - 1);
        const std::int64_t hi = std::min<std::int64_t>(a - 1, (centre + bound) / (20 * std::int64_t{b}) + 1);
        for (std::int64_t y = lo; y <= hi; ++y) {
            if (near_diagonal(x, b, static_cast<std::int32_t>(y), a, bound)) {
                nodes.push_back(h_open + x);
                nodes.push_back(r_open + static_cast<std::int32_t>(y));
            }
        }
    }
}

void push_cell(std::vector<std::int32_t>& nodes, std::int32_t h, std::int32_t r) {
    nodes.push_back(h);
    nodes.push_back(r);
}

}  // namespace

std::vector<std::int32_t> find_word_aligned_nodes(std::u32string_view ref, std::u32string_view hyp, bool pair_bands) {
    WordIds ids;
    const DelimitedWords r_words = delimited_words(ref, ids);
    const DelimitedWords h_words = delimited_words(hyp, ids);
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
            if (pair_bands && i < n && j < m && f + sub(i, j) + backward_at(i + 1, j + 1) == total) {
                const std::int32_t h_open = h_words.open[i];
                const std::int32_t b = h_words.close[i] - h_open;
                const std::int32_t r_open = r_words.open[j];
                const std::int32_t a = r_words.close[j] - r_open;
                push_band(nodes, h_open, b, r_open, a);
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
