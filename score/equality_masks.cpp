// Match masks of the hypothesis tokens: dense rows for the most frequent,
// position lists for the rest (see the header for the memory bound).

#include "score/equality_masks.hpp"

#include <algorithm>
#include <numeric>

namespace sorvik::score {

namespace {

// Turns a hypothesis into bit rows, one per token, where bit p % 64 of word p / 64 is set when
// position p holds that token. The constructor numbers the distinct tokens, ranks them by count
// and fills full rows up to the byte budget, leaving sorted positions for the rest. A lookup
// returns a stored row, the shared zero row, or the scratch row rebuilt for the words asked for.
constexpr std::uint32_t NO_ROW = UINT32_MAX;

}  // namespace

EqualityMasks::EqualityMasks(const std::int32_t* hyp, std::size_t n, std::size_t dense_bytes)
    : words_((n + 63) / 64), ids_(std::min<std::size_t>(n, 1024)) {
    std::vector<std::uint32_t> id_at(n);
    std::vector<std::size_t> counts;
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t id = ids_.intern(hyp[p]);
        // Relies on ids being handed out as 0, 1, 2, ... in order of first sight, so an id equal
        // to the size is a new token.
        if (id == counts.size()) counts.push_back(0);
        ++counts[id];
        id_at[p] = id;
    }
    const std::size_t distinct = counts.size();
    std::vector<std::uint32_t> by_count(distinct);
    std::iota(by_count.begin(), by_count.end(), 0u);
    std::stable_sort(by_count.begin(), by_count.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return counts[a] > counts[b]; });
    const std::size_t row_bytes = words_ * sizeof(std::uint64_t);
    // For n = 100 a row is 2 words or 16 bytes, so 40 bytes pay for 2 rows. An empty hypothesis
    // has zero-byte rows and must not reach the division.
    std::size_t dense_rows = row_bytes == 0 ? distinct : std::min(distinct, dense_bytes / row_bytes);
    dense_rows = std::max<std::size_t>(dense_rows, std::min<std::size_t>(distinct, 1));
    dense_row_of_.assign(distinct, NO_ROW);
    for (std::size_t r = 0; r < dense_rows; ++r) dense_row_of_[by_count[r]] = static_cast<std::uint32_t>(r);
    dense_.assign(dense_rows * words_, 0);
    starts_.assign(distinct + 1, 0);
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t id = id_at[p];
        const std::uint32_t r = dense_row_of_[id];
        if (r != NO_ROW) {
            dense_[r * words_ + p / 64] |= std::uint64_t{1} << (p % 64);
        } else {
            // Counting one place up lets the prefix sum yield start offsets: listed counts 0, 2, 1
            // become starts 0, 0, 2, 3, and a dense token gets an empty range.
            ++starts_[id + 1];
        }
    }
    if (dense_rows < distinct) {
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        positions_.resize(starts_[distinct]);
        // Write cursors are a copy, so starts_ stays intact for lookups. Filling by rising p keeps
        // each list ascending, as the binary search in row needs.
        std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint32_t id = id_at[p];
            if (dense_row_of_[id] == NO_ROW) positions_[next[id]++] = static_cast<std::uint32_t>(p);
        }
        scratch_.assign(words_, 0);
    }
    zeros_.assign(words_, 0);
}

const std::uint64_t* EqualityMasks::row(std::int32_t token, std::size_t first_word, std::size_t last_word) {
    const std::uint32_t id = ids_.find(token);
    if (id == Int32IdMap::NONE) return zeros_.data();
    const std::uint32_t r = dense_row_of_[id];
    if (r != NO_ROW) return dense_.data() + r * words_;
    // Clears just the requested words, so the cost follows the band; words outside may still hold
    // bits of earlier tokens.
    std::fill(scratch_.begin() + static_cast<std::ptrdiff_t>(first_word),
              scratch_.begin() + static_cast<std::ptrdiff_t>(last_word + 1), 0);
    const auto begin = positions_.begin() + static_cast<std::ptrdiff_t>(starts_[id]);
    const auto end = positions_.begin() + static_cast<std::ptrdiff_t>(starts_[id + 1]);
    const std::size_t limit = (last_word + 1) * 64;
    // Words 1..2 take positions 64 to 191: the search skips to the first one at or above 64 and
    // the loop stops at 192.
    for (auto p = std::lower_bound(begin, end, static_cast<std::uint32_t>(first_word * 64)); p != end && *p < limit;
         ++p) {
        scratch_[*p / 64] |= std::uint64_t{1} << (*p % 64);
    }
    return scratch_.data();
}

}  // namespace sorvik::score
