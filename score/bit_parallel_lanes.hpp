#pragma once

// Eight short pairs at once: the one-word bit-parallel distances of up to
// LANES pairs whose sides both hold 1..64 tokens below 256, advanced in step
// in two vectors of four, so that one instruction serves four pairs and the
// two vectors' chains of operations overlap instead of waiting on each other. O(max n) steps per group,
// O(1) memory beyond the lanes' match tables.

#include <cstddef>
#include <cstdint>

#include "matrix/cost_model.hpp"

namespace sorvik::score {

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
    // Per lane: the match mask of every token (all 0 between groups), the
    // text, the pattern (to clear its masks) and the lengths. The pair's own
    // sequences are not needed once it is added.
    std::uint64_t masks_[LANES][256];
    std::uint16_t text_[LANES][MAX_LENGTH];
    std::uint16_t pattern_[LANES][MAX_LENGTH];
    std::size_t m_[LANES];
    std::size_t n_[LANES];
    std::size_t* result_[LANES];
};

}  // namespace sorvik::score
