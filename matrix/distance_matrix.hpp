#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "matrix/cost_model.hpp"
#include "matrix/int_matrix.hpp"
#include "matrix/token_ids.hpp"
#include "matrix/token_sequence.hpp"

namespace sorvik::matrix {

// The result of compute_distance_matrix. backtrace_matrix has no rows when no
// backtrace was asked for.
struct DistanceMatrices {
    ScoreMatrix score_matrix;
    BacktraceMatrix backtrace_matrix;
};

// Computes the rows of the score matrix (and optionally the backtrace matrix)
// one after another, keeping only the previous score row. Rows index the
// hypothesis prefixes 0..n, columns the reference prefixes 0..m; cell [i][j]
// is the least cost of aligning the first j reference tokens with the first i
// hypothesis tokens. A backtrace cell holds the op-combination code of every
// operation whose candidate reaches the cell's minimum (see op_combination.hpp).
//
// O(m) memory; each row costs O(m) time.
class DistanceRowFiller {
public:
    DistanceRowFiller(const TokenIds& tokens, CostModel model, bool backtrace);
    DistanceRowFiller(const DistanceRowFiller&) = delete;
    DistanceRowFiller& operator=(const DistanceRowFiller&) = delete;

    std::size_t rows() const noexcept { return tokens_.hyp.size() + 1; }
    std::size_t cols() const noexcept { return tokens_.ref.size() + 1; }
    bool backtrace() const noexcept { return backtrace_; }

    // Writes the next row (row 0 first) into `score` (cols() cells) and, when
    // the filler was made with backtrace, into `codes` (cols() cells; ignored
    // otherwise). With `score_kept`, the caller leaves `score` as it is until
    // the next call, which reads the row there instead of a copy of it.
    void next_row(std::int32_t* score, std::int32_t* codes, bool score_kept = false);

    // The next `count` rows, as many calls of next_row would write them, one
    // after another from `score` (and `codes`) on, cols() cells apart; all
    // but the last are left where they are, and the last too with
    // `last_kept`.
    void next_rows(std::int32_t* score, std::int32_t* codes, std::size_t count, bool last_kept);

private:
    // Makes `score` the row the next call reads.
    void keep_row(const std::int32_t* score, bool score_kept);

    const TokenIds& tokens_;
    bool backtrace_;
    // Rows made from the steps between their cells (unit costs, at most 64
    // reference tokens): bit j-1 of plus_ (minus_) is set when cell j of the
    // last row is one more (one less) than cell j-1.
    bool bit_parallel_ = false;
    std::uint64_t plus_ = 0;
    std::uint64_t minus_ = 0;
    std::size_t next_ = 0;
    // One allocation holding a copy of the previous row (cols() cells), then
    // the cost of substituting each reference token by a different
    // hypothesis token that is no delimiter, then by one that is (m cells
    // each); empty for rows made from bit vectors without backtrace, which
    // need none of it.
    std::vector<std::int32_t> buffer_;
    std::int32_t* previous_ = nullptr;
    std::int32_t* substitution_cost_ = nullptr;
    std::int32_t* delimiter_cost_ = nullptr;
    // The previous row: previous_, or where the caller keeps it.
    const std::int32_t* up_ = nullptr;
    std::int32_t code_by_mask_[16] = {};
    // Codes of the border cells: [0][0], the rest of row 0, the rest of column 0.
    std::int32_t origin_code_ = 0;
    std::int32_t first_row_code_ = 0;
    std::int32_t first_column_code_ = 0;
};

// The full score matrix of `ref` (columns) against `hyp` (rows) under the cost
// model named by `cost_model` (see cost_model_from_name), and, when
// `backtrace` is true, the backtrace matrix of the same shape.
// O((m + 1) (n + 1)) time and memory.
DistanceMatrices compute_distance_matrix(const TokenSequence& ref, const TokenSequence& hyp,
                                         std::string_view cost_model, bool backtrace);

// The same from interned tokens.
DistanceMatrices compute_distance_matrix(const TokenIds& tokens, CostModel model, bool backtrace);

}  // namespace sorvik::matrix
