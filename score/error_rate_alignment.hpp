#pragma once

// One optimal unit-cost alignment of two token sequences, with its edit
// counts, in time O(n m / 64) at most (O(d n / 64) for distance d with the
// band) and memory linear in n + m plus a fixed budget for stored columns.
//
// Which optimal alignment: the one found by walking back from the end of both
// sequences and, at every step, taking the first of MATCH, SUBSTITUTE,
// DELETE, INSERT that stays on an optimal path, which is the walk over the
// backtrace codes of the full Levenshtein matrix. The total of the three edit
// counts is the same for every optimal alignment; this order fixes its split.

#include <cstddef>
#include <cstdint>

#include "score/edit_script.hpp"

namespace sorvik::score {

// Sizes that trade time for memory; the defaults suit every input, tests
// shrink them to reach the banded and the run-by-run paths on small inputs.
struct AlignmentTuning {
    // Up to this many hypothesis tokens the full columns are computed at once:
    // a search for a narrower band would cost more than it saves.
    std::size_t full_band_rows = 512;
    // Words of stored walk bits (two per 64-row word of a column) in one run
    // of columns: 2^21 words are 32 MB.
    std::size_t stored_words_budget = std::size_t{1} << 21;
    // Bytes of full match-mask rows (see EqualityMasks).
    std::size_t dense_mask_bytes = std::size_t{16} << 20;
    // Words of saved column states (two per band word) at one level of runs:
    // 2^21 words are 16 MB.
    std::size_t saved_state_words = std::size_t{1} << 21;
};

// `ref` of m tokens, `hyp` of n tokens; equal values are equal tokens.
// With keep_ops the script holds the steps. Throws std::bad_alloc when memory
// runs out and std::length_error for sequences of 2^32 tokens or more.
EditScript align_tokens(const std::int32_t* ref, std::size_t m, const std::int32_t* hyp, std::size_t n, bool keep_ops,
                        const AlignmentTuning& tuning = AlignmentTuning{});

}  // namespace sorvik::score
