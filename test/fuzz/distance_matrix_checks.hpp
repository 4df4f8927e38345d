#pragma once

// Checks a computed pair of distance matrices against the recurrence that
// defines them, cell by cell, without recomputing the matrices: every border
// cell as defined, every inner cell the least of its three candidates, every
// backtrace code the code of exactly the candidates that reach that least
// value and one of the 11 codes that can occur. Shared by the fuzz target and
// the seeded native test. Throws std::logic_error naming the first bad cell.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "matrix/cost_model.hpp"
#include "matrix/distance_matrix.hpp"
#include "matrix/token_sequence.hpp"

namespace sorvik::fuzz {

using matrix::BacktraceMatrix;
using matrix::CostModel;
using matrix::DistanceMatrices;
using matrix::ScoreMatrix;
using matrix::TokenSequence;

inline bool is_delimiter_token(const std::string& token) { return token == "<" || token == ">"; }

inline std::int32_t substitution_cost(const std::string& r, const std::string& h, CostModel model) {
    if (r == h) return 0;
    if (model == CostModel::LEVENSHTEIN) return 1;
    return is_delimiter_token(r) || is_delimiter_token(h) ? 3 : 2;
}

// Backtrace code by operation bit set (bit 0 MATCH, 1 INSERT, 2 DELETE,
// 3 SUBSTITUTE), written out here once more by hand from the code numbering
// of op_combination.hpp; -1 for the empty set.
constexpr std::int32_t CODE_BY_OPERATIONS[16] = {-1, 0, 1, 4, 2, 5, 7, 10, 3, 6, 8, 11, 9, 12, 13, 14};

// The codes that a matrix can hold: every set without both MATCH and SUBSTITUTE.
inline bool is_possible_code(std::int32_t code) {
    switch (code) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 10:
        case 13: return true;
        default: return false;
    }
}

[[noreturn]] inline void fail_cell(const char* what, std::size_t i, std::size_t j, std::int64_t got,
                                   std::int64_t expected) {
    throw std::logic_error(std::string(what) + " at [" + std::to_string(i) + "][" + std::to_string(j) + "]: got " +
                           std::to_string(got) + ", expected " + std::to_string(expected));
}

inline void check_distance_matrices(const TokenSequence& ref, const TokenSequence& hyp, CostModel model, bool backtrace,
                                    const DistanceMatrices& result) {
    const ScoreMatrix& score = result.score_matrix;
    const BacktraceMatrix& codes = result.backtrace_matrix;
    const std::size_t rows = hyp.size() + 1;
    const std::size_t cols = ref.size() + 1;
    if (score.rows() != rows || score.cols() != cols) {
        throw std::logic_error("score matrix has the wrong shape");
    }
    if (backtrace ? (codes.rows() != rows || codes.cols() != cols) : !codes.empty()) {
        throw std::logic_error("backtrace matrix has the wrong shape");
    }
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            const std::int32_t cell = score.at(i, j);
            std::int32_t expected_code = 0;
            if (i == 0 || j == 0) {
                const auto border = static_cast<std::int32_t>(i + j);
                if (cell != border) fail_cell("border score", i, j, cell, border);
                expected_code = i == 0 && j == 0 ? 0 : (i == 0 ? 2 : 1);
            } else {
                const std::int32_t s = substitution_cost(ref[j - 1], hyp[i - 1], model);
                const std::int32_t up = score.at(i - 1, j) + 1;
                const std::int32_t left = score.at(i, j - 1) + 1;
                const std::int32_t diagonal = score.at(i - 1, j - 1) + s;
                const std::int32_t best = std::min({up, left, diagonal});
                if (cell != best) fail_cell("inner score", i, j, cell, best);
                const unsigned ops = (diagonal == best && s == 0 ? 1u : 0u) | (up == best ? 2u : 0u) |
                                     (left == best ? 4u : 0u) | (diagonal == best && s != 0 ? 8u : 0u);
                expected_code = CODE_BY_OPERATIONS[ops];
            }
            if (!backtrace) continue;
            const std::int32_t code = codes.at(i, j);
            if (!is_possible_code(code)) fail_cell("impossible backtrace code", i, j, code, expected_code);
            if (code != expected_code) fail_cell("backtrace code", i, j, code, expected_code);
        }
    }
}

}  // namespace sorvik::fuzz
