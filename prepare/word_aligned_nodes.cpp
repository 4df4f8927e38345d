// The word-level edit alignment of two delimited texts (backward rows of
// word costs kept in blocks, one forward row at a time) and the character
// cells that follow it; see word_aligned_nodes.hpp.

#include "prepare/word_aligned_nodes.hpp"

#include "prepare/delimited_words.hpp"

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

// The least word cost from i hypothesis and j reference words done to the
// end (unit costs), for rows i in increasing order: the backward rows are
// kept every `height` rows and recomputed block by block as the forward pass
// reaches them, so memory is about 2 sqrt(n) rows.
class BackwardWordCosts {
public:
    BackwardWordCosts(const DelimitedWords& ref, const DelimitedWords& hyp)
        : ref_(ref), hyp_(hyp), m_(ref.ids.size()), n_(hyp.ids.size()),
          height_(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n_ + 1))))),
          checkpoints_(n_ / height_ + 1), block_(height_ + 1, std::vector<std::int32_t>(m_ + 1)) {
        std::vector<std::int32_t> below(m_ + 1);
        std::vector<std::int32_t> row(m_ + 1);
        for (std::size_t i = n_ + 1; i-- > 0;) {
            backward_row(i, below.data(), row.data());
            if (i % height_ == 0) checkpoints_[i / height_] = row;
            row.swap(below);
        }
    }

    std::int32_t total() const { return checkpoints_[0][0]; }

    // Row i, and i + 1 when i < n; rows asked for in increasing order.
    void reach(std::size_t i) {
        if (i % height_ == 0) load_block(i);
    }
    std::int32_t at(std::size_t i, std::size_t j) const { return block_[i - block_start_][j]; }

    std::int32_t sub(std::size_t i, std::size_t j) const { return hyp_.ids[i] == ref_.ids[j] ? 0 : 1; }

private:
    // Backward row i from row i + 1; row n from nothing.
    void backward_row(std::size_t i, const std::int32_t* below, std::int32_t* row) const {
        for (std::size_t j = m_ + 1; j-- > 0;) {
            std::int32_t best = (i == n_ && j == m_) ? 0 : INT32_MAX;
            if (i < n_) best = std::min(best, below[j] + 1);
            if (j < m_) best = std::min(best, row[j + 1] + 1);
            if (i < n_ && j < m_) best = std::min(best, below[j + 1] + sub(i, j));
            row[j] = best;
        }
    }

    // block_[k]: backward row start + k, for the rows up to the next
    // checkpoint (or n).
    void load_block(std::size_t start) {
        block_start_ = start;
        const std::size_t end = std::min(start + height_, n_);
        if (end % height_ == 0 && end / height_ < checkpoints_.size()) {
            block_[end - start] = checkpoints_[end / height_];
        } else {
            backward_row(end, nullptr, block_[end - start].data());
        }
        for (std::size_t i = end; i-- > start;) backward_row(i, block_[i + 1 - start].data(), block_[i - start].data());
    }

    const DelimitedWords& ref_;
    const DelimitedWords& hyp_;
    std::size_t m_;
    std::size_t n_;
    std::size_t height_;
    std::vector<std::vector<std::int32_t>> checkpoints_;
    std::vector<std::vector<std::int32_t>> block_;
    std::size_t block_start_ = 0;
};

// The character cells of the optimal word steps out of word cell (i, j),
// whose forward cost is f: the delimiters between the words, a band across
// a substituted or matched word pair, and a word read on one side alone.
void push_word_cell_nodes(std::vector<std::int32_t>& nodes, const DelimitedWords& r_words,
                          const DelimitedWords& h_words, const BackwardWordCosts& back, std::size_t i, std::size_t j,
                          std::int32_t f, bool pair_bands) {
    const std::size_t m = r_words.ids.size();
    const std::size_t n = h_words.ids.size();
    const std::int32_t total = back.total();
    for (const std::int32_t h : h_words.between[i])
        for (const std::int32_t r : r_words.between[j]) push_cell(nodes, h, r);
    if (pair_bands && i < n && j < m && f + back.sub(i, j) + back.at(i + 1, j + 1) == total) {
        const std::int32_t h_open = h_words.open[i];
        const std::int32_t b = h_words.close[i] - h_open;
        const std::int32_t r_open = r_words.open[j];
        const std::int32_t a = r_words.close[j] - r_open;
        push_band(nodes, h_open, b, r_open, a);
    }
    if (i < n && f + 1 + back.at(i + 1, j) == total) {
        for (std::int32_t h = h_words.open[i]; h < h_words.close[i]; ++h)
            for (const std::int32_t r : r_words.between[j]) push_cell(nodes, h, r);
    }
    if (j < m && f + 1 + back.at(i, j + 1) == total) {
        for (const std::int32_t h : h_words.between[i])
            for (std::int32_t r = r_words.open[j]; r < r_words.close[j]; ++r) push_cell(nodes, h, r);
    }
}

}  // namespace

std::vector<std::int32_t> find_word_aligned_nodes(std::u32string_view ref, std::u32string_view hyp, bool pair_bands) {
    WordIds ids;
    const DelimitedWords r_words = delimited_words(ref, ids);
    const DelimitedWords h_words = delimited_words(hyp, ids);
    const std::size_t m = r_words.ids.size();
    const std::size_t n = h_words.ids.size();
    BackwardWordCosts back(r_words, h_words);
    const std::int32_t total = back.total();

    std::vector<std::int32_t> nodes;
    std::vector<std::int32_t> forward(m + 1);
    std::vector<std::int32_t> next(m + 1);
    for (std::size_t j = 0; j <= m; ++j) forward[j] = static_cast<std::int32_t>(j);
    for (std::size_t i = 0; i <= n; ++i) {
        back.reach(i);
        for (std::size_t j = 0; j <= m; ++j) {
            if (forward[j] + back.at(i, j) != total) continue;
            push_word_cell_nodes(nodes, r_words, h_words, back, i, j, forward[j], pair_bands);
        }
        if (i == n) break;
        next[0] = forward[0] + 1;
        for (std::size_t j = 1; j <= m; ++j) {
            next[j] = std::min({forward[j] + 1, next[j - 1] + 1, forward[j - 1] + back.sub(i, j - 1)});
        }
        forward.swap(next);
    }
    return nodes;
}

}  // namespace sorvik::prepare
