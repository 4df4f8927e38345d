#pragma once

// The one C++ reference of the distance matrices, written independently of
// matrix/: the plain recurrence, cells visited column by column, each cell's
// minimum and operation set written out directly and its code taken from the
// code numbering (bit 0 MATCH, 1 INSERT, 2 DELETE, 3 SUBSTITUTE), restated
// here by hand. O(m n).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "matrix/distance_matrix.hpp"

namespace sorvik::testing {

using matrix::DistanceMatrices;
using matrix::IntMatrix;
using matrix::TokenSequence;

inline DistanceMatrices reference_distance_matrices(const TokenSequence& ref, const TokenSequence& hyp, bool sorvik) {
    const std::size_t m = ref.size();
    const std::size_t n = hyp.size();
    DistanceMatrices out{IntMatrix(n + 1, m + 1), IntMatrix(n + 1, m + 1)};
    constexpr std::int32_t CODE_BY_OPERATIONS[16] = {-1, 0, 1, 4, 2, 5, 7, 10, 3, 6, 8, 11, 9, 12, 13, 14};
    auto is_delimiter = [](const std::string& t) { return t == "<" || t == ">"; };
    for (std::size_t j = 0; j <= m; ++j) {
        out.score_matrix.at(0, j) = static_cast<std::int32_t>(j);
        out.backtrace_matrix.at(0, j) = j == 0 ? 0 : 2;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        out.score_matrix.at(i, 0) = static_cast<std::int32_t>(i);
        out.backtrace_matrix.at(i, 0) = 1;
    }
    for (std::size_t j = 1; j <= m; ++j) {
        for (std::size_t i = 1; i <= n; ++i) {
            const bool same = ref[j - 1] == hyp[i - 1];
            const bool delimiter = is_delimiter(ref[j - 1]) || is_delimiter(hyp[i - 1]);
            const std::int32_t s = same ? 0 : !sorvik ? 1 : delimiter ? 3 : 2;
            const std::int32_t up = out.score_matrix.at(i - 1, j) + 1;
            const std::int32_t left = out.score_matrix.at(i, j - 1) + 1;
            const std::int32_t diagonal = out.score_matrix.at(i - 1, j - 1) + s;
            const std::int32_t best = std::min({up, left, diagonal});
            out.score_matrix.at(i, j) = best;
            const unsigned mask = (diagonal == best && same ? 1u : 0u) | (up == best ? 2u : 0u) |
                                  (left == best ? 4u : 0u) | (diagonal == best && !same ? 8u : 0u);
            out.backtrace_matrix.at(i, j) = CODE_BY_OPERATIONS[mask];
        }
    }
    return out;
}

}  // namespace sorvik::testing
