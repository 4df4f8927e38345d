#pragma once

// Four short pairs at once: the one-word bit-parallel distances of up to
// LANES pairs whose sides both hold 1..64 tokens below 256, advanced in step,
// so that the four independent chains of word operations overlap in the
// processor instead of waiting on each other. O(max n) steps per group,
// O(1) memory beyond the lanes' match tables.

#include <cstddef>
#include <cstdint>

#include "matrix/cost_model.hpp"

namespace sorvik::score {

class ShortPairLanes {
public:
    static constexpr std::size_t LANES = 4;
    static constexpr std::size_t MAX_LENGTH = 64;

    ShortPairLanes() noexcept;

    // Puts a pair in the next free lane when it fits one (1..64 tokens a
    // side, every token below 256) and returns true; `result` receives its
    // distance when the group runs, at the latest at the next run(). Runs
    // the group when it is full. Returns false, changing nothing, for a pair
    // that does not fit.
    bool add(const std::uint32_t* pattern, std::size_t m, const std::uint32_t* text, std::size_t n,
             std::size_t* result) noexcept;

    // Runs the pairs added since the last run.
    void run() noexcept;

    void set_model(CostModel model) noexcept { unit_ = model == CostModel::LEVENSHTEIN; }

private:
    template <bool UNIT>
    void run_lanes() noexcept;

    bool unit_ = true;
    std::size_t used_ = 0;
    // Per lane: the match mask of every token (all 0 between groups), the
    // text and the lengths.
    std::uint64_t masks_[LANES][256];
    std::uint32_t text_[LANES][MAX_LENGTH];
    const std::uint32_t* pattern_[LANES];
    std::size_t m_[LANES];
    std::size_t n_[LANES];
    std::size_t* result_[LANES];
};

}  // namespace sorvik::score
