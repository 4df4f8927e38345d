#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "matrix/distance_matrix.hpp"

namespace sorvik {
namespace {

// The matrices cell by cell, column by column, as the definitions read.
DistanceMatrices naive_matrices(const TokenSequence& ref, const TokenSequence& hyp, bool sorvik) {
    const std::size_t m = ref.size();
    const std::size_t n = hyp.size();
    DistanceMatrices out{IntMatrix(n + 1, m + 1), IntMatrix(n + 1, m + 1)};
    const int codes[16] = {-1, 0, 1, 4, 2, 5, 7, 10, 3, 6, 8, 11, 9, 12, 13, 14};
    for (std::size_t j = 0; j <= m; ++j) {
        out.score_matrix.at(0, j) = static_cast<int>(j);
        out.backtrace_matrix.at(0, j) = j == 0 ? 0 : 2;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        out.score_matrix.at(i, 0) = static_cast<int>(i);
        out.backtrace_matrix.at(i, 0) = 1;
    }
    for (std::size_t j = 1; j <= m; ++j) {
        for (std::size_t i = 1; i <= n; ++i) {
            const bool same = ref[j - 1] == hyp[i - 1];
            const bool delimiter = ref[j - 1] == "<" || ref[j - 1] == ">" || hyp[i - 1] == "<" || hyp[i - 1] == ">";
            const int s = same ? 0 : !sorvik ? 1 : delimiter ? 3 : 2;
            const int up = out.score_matrix.at(i - 1, j) + 1;
            const int left = out.score_matrix.at(i, j - 1) + 1;
            const int diagonal = out.score_matrix.at(i - 1, j - 1) + s;
            const int best = std::min({up, left, diagonal});
            out.score_matrix.at(i, j) = best;
            const unsigned mask = (diagonal == best && same ? 1u : 0u) | (up == best ? 2u : 0u) |
                                  (left == best ? 4u : 0u) | (diagonal == best && !same ? 8u : 0u);
            out.backtrace_matrix.at(i, j) = codes[mask];
        }
    }
    return out;
}

// Row lengths around and well past the point where a row's running minimum
// switches to four interleaved quarters, every remainder of the split.
TEST(DistanceRowFiller, MatchesTheCellByCellDefinition) {
    std::mt19937 random(11);
    const std::vector<std::string> alphabet = {"a", "b", "<", ">", "ab", ""};
    for (const std::size_t m : {0, 1, 5, 62, 63, 64, 65, 66, 67, 200, 301}) {
        for (const bool sorvik : {false, true}) {
            TokenSequence ref(m);
            TokenSequence hyp(random() % 40);
            for (auto& token : ref) token = alphabet[random() % alphabet.size()];
            for (auto& token : hyp) token = alphabet[random() % alphabet.size()];
            const DistanceMatrices expected = naive_matrices(ref, hyp, sorvik);
            const DistanceMatrices actual =
                compute_distance_matrix(ref, hyp, sorvik ? "sorvik" : "levenshtein", true);
            EXPECT_EQ(actual.score_matrix.cells(), expected.score_matrix.cells()) << m << " " << sorvik;
            EXPECT_EQ(actual.backtrace_matrix.cells(), expected.backtrace_matrix.cells()) << m << " " << sorvik;
            const DistanceMatrices score_only =
                compute_distance_matrix(ref, hyp, sorvik ? "sorvik" : "levenshtein", false);
            EXPECT_EQ(score_only.score_matrix.cells(), expected.score_matrix.cells());
            EXPECT_TRUE(score_only.backtrace_matrix.empty());
        }
    }
}

}  // namespace
}  // namespace sorvik
