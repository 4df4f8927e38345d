#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "matrix/distance_matrix.hpp"
#include "test/reference/distance_matrix.hpp"

namespace sorvik {
namespace {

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
            const DistanceMatrices expected = testing::reference_distance_matrices(ref, hyp, sorvik);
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
