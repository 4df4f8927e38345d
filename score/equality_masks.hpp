#pragma once

// The match masks of a bit-parallel edit-distance column: for a reference
// token, one bit per hypothesis position, set where the hypothesis holds that
// token. Built once per pair in O(n) plus the dense rows; each column reads
// the words of its band.
//
// A full row of n / 64 words per distinct hypothesis token would take
// (distinct tokens) x n / 8 bytes, quadratic for texts of many distinct words,
// so only the most frequent tokens get a full row (within a budget) and
// every other token writes its few positions in the band into a scratch row.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "score/int32_id_map.hpp"

namespace sorvik::score {

class EqualityMasks {
public:
    // At most `dense_bytes` of full rows (at least one row).
    EqualityMasks(const std::int32_t* hyp, std::size_t n, std::size_t dense_bytes);

    // A row whose words first_word..last_word hold the masks of `token`
    // (other words of the row are unspecified). Valid until the next call.
    const std::uint64_t* row(std::int32_t token, std::size_t first_word, std::size_t last_word);

    std::size_t words() const { return words_; }

private:
    std::size_t words_;
    Int32IdMap ids_;
    // Per token id: its dense row, or NO_ROW when its positions are listed.
    std::vector<std::uint32_t> dense_row_of_;
    std::vector<std::uint64_t> dense_;
    // Positions of each token id, ascending: positions_[starts_[id] .. starts_[id + 1]).
    std::vector<std::size_t> starts_;
    std::vector<std::uint32_t> positions_;
    std::vector<std::uint64_t> zeros_;
    std::vector<std::uint64_t> scratch_;
};

}  // namespace sorvik::score
