#pragma once

// Eight short pairs at once: the one-word bit-parallel distances of up to
// LANES pairs whose sides both hold 1..64 tokens below 256, advanced in step
// in two vectors of four, so that one instruction serves four pairs and the
// two vectors' chains of operations overlap instead of waiting on each other.
// O(max n) steps per group, O(m * n / 16) or O(m + n) to add a pair, O(1)
// memory beyond the lanes' match words.
//
// Adding a pair copies its tokens as bytes. When the group runs, each lane's
// match words (bit i of word j set when pattern token i equals text token j)
// are computed and stored position by position, so that one step loads the
// words of four lanes at once. A pattern of up to COMPARE_LENGTH tokens is
// compared with each text token sixteen at a time; a longer one goes through
// a table of masks, whose read-modify-write stores stall on repeated tokens,
// which short patterns, the common case, thus avoid. Computing the words
// only when the group runs leaves time for the copies to reach the cache
// before the comparisons load them as whole vectors.

#include <cstddef>
#include <cstdint>

#include "matrix/cost_model.hpp"

namespace sorvik::score {

using matrix::CostModel;

class ShortPairLanes {
public:
    static constexpr std::size_t LANES = 8;
    static constexpr std::size_t MAX_LENGTH = 64;

    ShortPairLanes() noexcept;

    // Puts a pair in the next free lane when it fits one (1..64 tokens a
    // side, every token below 256) and returns true; `result` receives its
    // distance when the group runs, at the latest at the next run(), or
    // bound + 1 when the distance is above `bound`. Runs the group when it is
    // full. Returns false, changing nothing, for a pair that does not fit.
    // Tokens are given as 32-bit codes or 16-bit units.
    template <typename Token>
    bool add(const Token* pattern, std::size_t m, const Token* text, std::size_t n, std::size_t* result) noexcept;

    // Runs the pairs added since the last run.
    void run() noexcept;

    void set_model(CostModel model) noexcept { unit_ = model == CostModel::LEVENSHTEIN; }
    void set_bound(std::size_t bound) noexcept { bound_ = bound; }

private:
    template <bool UNIT>
    void run_lanes() noexcept;

    bool unit_ = true;
    std::size_t bound_ = SIZE_MAX;
    std::size_t used_ = 0;
    static constexpr std::size_t COMPARE_LENGTH = 32;

    void fill_match_words(std::size_t lane) noexcept;

    // Per text position, per lane: the match word of that position.
    alignas(32) std::uint64_t eq_[MAX_LENGTH][LANES];
    // Per lane: the pattern (the shorter side) and the text as bytes. The
    // pair's own sequences are not needed once it is added.
    alignas(16) std::uint8_t pattern_[LANES][MAX_LENGTH];
    std::uint8_t text_[LANES][MAX_LENGTH];
    // The mask of every token, for longer patterns: all 0 between lanes.
    std::uint64_t masks_[256];
    std::size_t m_[LANES];
    std::size_t n_[LANES];
    std::size_t* result_[LANES];
};

}  // namespace sorvik::score
