#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "matrix/distance_matrix.hpp"
#include "test/reference/distance_matrix.hpp"

namespace sorvik {

using matrix::compute_distance_matrix;
using matrix::CostModel;
using matrix::DistanceMatrices;
using matrix::DistanceRowFiller;
using matrix::intern_tokens;
using matrix::TokenIds;
using matrix::TokenSequence;
namespace {

// Row lengths around and well past the point where a row is no longer made
// in one pass and its running minimum runs over four interleaved quarters,
// every remainder of the split; under unit costs, around the longest row made
// from bit vectors (64 reference tokens) and every remainder of its eight-cell
// blocks.
TEST(DistanceRowFiller, MatchesTheCellByCellDefinition) {
    std::mt19937 random(11);
    const std::vector<std::string> alphabet = {"a", "b", "<", ">", "ab", ""};
    for (const std::size_t m :
         {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 30, 31, 32, 33, 40, 57, 62, 63, 64, 65, 66, 67, 200, 301}) {
        for (const bool sorvik : {false, true}) {
            TokenSequence ref(m);
            TokenSequence hyp(random() % 40);
            for (auto& token : ref) token = alphabet[random() % alphabet.size()];
            for (auto& token : hyp) token = alphabet[random() % alphabet.size()];
            const DistanceMatrices expected = testing::reference_distance_matrices(ref, hyp, sorvik);
            const DistanceMatrices actual = compute_distance_matrix(ref, hyp, sorvik ? "sorvik" : "levenshtein", true);
            EXPECT_EQ(actual.score_matrix.cells(), expected.score_matrix.cells()) << m << " " << sorvik;
            EXPECT_EQ(actual.backtrace_matrix.cells(), expected.backtrace_matrix.cells()) << m << " " << sorvik;
            const DistanceMatrices score_only =
                compute_distance_matrix(ref, hyp, sorvik ? "sorvik" : "levenshtein", false);
            EXPECT_EQ(score_only.score_matrix.cells(), expected.score_matrix.cells());
            EXPECT_TRUE(score_only.backtrace_matrix.empty());
            // Rows written one after another into the same place, the filler
            // keeping its own copy of each (as the binding does at the end
            // of a chunk), or read where they were written.
            const TokenIds tokens = intern_tokens(ref, hyp);
            DistanceRowFiller copying(tokens, sorvik ? CostModel::SORVIK : CostModel::LEVENSHTEIN, true);
            std::vector<std::int32_t> score(m + 1);
            std::vector<std::int32_t> codes(m + 1);
            std::vector<std::int32_t> rows;
            std::vector<std::int32_t> code_rows;
            for (std::size_t i = 0; i <= hyp.size(); ++i) {
                copying.next_row(score.data(), codes.data(), false);
                rows.insert(rows.end(), score.begin(), score.end());
                code_rows.insert(code_rows.end(), codes.begin(), codes.end());
                std::fill(score.begin(), score.end(), -7);
            }
            EXPECT_EQ(rows, expected.score_matrix.cells()) << m << " " << sorvik;
            EXPECT_EQ(code_rows, expected.backtrace_matrix.cells()) << m << " " << sorvik;
            // Rows in chunks of 1 to 4, each chunk written over the one
            // before (as the binding fills its buffer), with and without
            // backtrace.
            for (const bool backtrace : {false, true}) {
                DistanceRowFiller chunked(tokens, sorvik ? CostModel::SORVIK : CostModel::LEVENSHTEIN, backtrace);
                std::vector<std::int32_t> chunk(4 * (m + 1));
                std::vector<std::int32_t> chunk_codes(4 * (m + 1));
                rows.clear();
                code_rows.clear();
                for (std::size_t first = 0, count = 1; first <= hyp.size(); first += count, count = count % 4 + 1) {
                    count = std::min(count, hyp.size() + 1 - first);
                    chunked.next_rows(chunk.data(), chunk_codes.data(), count, false);
                    rows.insert(rows.end(), chunk.begin(), chunk.begin() + count * (m + 1));
                    code_rows.insert(code_rows.end(), chunk_codes.begin(), chunk_codes.begin() + count * (m + 1));
                    std::fill(chunk.begin(), chunk.end(), -7);
                }
                EXPECT_EQ(rows, expected.score_matrix.cells()) << m << " " << sorvik << " " << backtrace;
                if (backtrace) {
                    EXPECT_EQ(code_rows, expected.backtrace_matrix.cells()) << m << " " << sorvik;
                }
            }
        }
    }
}

}  // namespace
}  // namespace sorvik
