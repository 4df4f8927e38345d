#pragma once

// Sixteen short pairs at once: the one-word bit-parallel distances of up to
// LANES pairs whose shorter side holds 1..16 tokens and whose longer side
// 1..64, every token below 65536, advanced in step in the 16-bit lanes of
// one vector. O(max n * (max m + 1)) vector steps per group, O(m + n) to add
// a pair, O(1) memory.
//
// Sixteen rows fit a 16-bit word, so one 256-bit vector holds sixteen pairs'
// column states where 64-bit words hold four. When the group runs, the
// lanes' tokens are transposed sixteen by sixteen in vectors into one vector
// per text position and per pattern row, so that the match words of a
// position come from vector comparisons too: its sixteen text tokens
// against the sixteen tokens of each pattern row in turn, one row per
// instruction, with no table and no per-pair pass. Bits of rows past a
// lane's pattern are cut off, whatever the row holds.

#include <cstddef>
#include <cstdint>

#include "matrix/cost_model.hpp"

namespace sorvik::score {

using matrix::CostModel;

class NarrowPairLanes {
public:
    static constexpr std::size_t LANES = 16;
    static constexpr std::size_t MAX_PATTERN = 16;
    static constexpr std::size_t MAX_TEXT = 64;

    NarrowPairLanes() noexcept;

    // Puts a pair in the next free lane when it fits one (its shorter side
    // 1..16 tokens, its longer 1..64, every token below 65536; for UTF-16
    // units, no surrogate, so that each unit is a code point) and returns
    // true; `result` receives its distance when the group runs, at the
    // latest at the next run(), or bound + 1 when the distance is above
    // `bound`. Runs the group when it is full. Returns false, changing
    // nothing that a later pair reads, for a pair that does not fit.
    template <typename Token>
    bool add(const Token* ref, std::size_t ref_size, const Token* hyp, std::size_t hyp_size,
             std::size_t* result) noexcept;

    // The same for UTF-16 units that the caller knows hold no surrogate,
    // without checking them. At least MAX_TEXT units must be readable from
    // the start of each side (past its end too): they are copied in whole
    // vectors.
    bool add_code_units(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                        std::size_t* result) noexcept;

    // Runs the pairs added since the last run.
    void run() noexcept;

    void set_model(CostModel model) noexcept { unit_ = model == CostModel::LEVENSHTEIN; }
    void set_bound(std::size_t bound) noexcept { bound_ = bound; }

private:
    template <bool CHECK, typename Token>
    bool put(const Token* pattern, std::size_t m, const Token* text, std::size_t n, std::size_t* result) noexcept;

    bool unit_ = true;
    std::size_t bound_ = SIZE_MAX;
    std::size_t used_ = 0;

    // Per lane, its pattern and text as 16-bit tokens, turned to one vector
    // per row and per position when the group runs.
    alignas(32) std::uint16_t pattern_[LANES][MAX_PATTERN];
    alignas(32) std::uint16_t text_[LANES][MAX_TEXT];
    alignas(32) std::uint16_t m_[LANES];
    alignas(32) std::uint16_t n_[LANES];
    std::size_t* result_[LANES];
};

}  // namespace sorvik::score
