/*
 * Checks compute_distance_matrix in two ways: against hand-written score and backtrace matrices
 * for small inputs, and against a reference implementation on seeded random sequences, under both
 * the levenshtein and the sorvik cost models. Rows stand for hypothesis prefixes and columns for
 * reference prefixes, with row 0 and column 0 for the empty ones. Both ways turn the matrices into
 * nested vectors with rows_of, so that a mismatch is compared and printed row by row. The last two
 * tests cover delimiter recognition and the interning of tokens as integer ids.
 */
#include "matrix/distance_matrix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "matrix/delimiter_set.hpp"
#include "matrix/op_combination.hpp"
#include "matrix/token_ids.hpp"
#include "test/reference/distance_matrix.hpp"

namespace sorvik {

using matrix::compute_distance_matrix;
using matrix::delimiter_set;
using matrix::DelimiterSet;
using matrix::DistanceMatrices;
using matrix::intern_tokens;
using matrix::IntMatrix;
using matrix::is_delimiter;
using matrix::TokenIds;
using matrix::TokenInterner;
using matrix::TokenSequence;
namespace {

using Rows = std::vector<std::vector<std::int32_t>>;

Rows rows_of(const IntMatrix& matrix) {
    Rows rows;
    for (std::size_t r = 0; r < matrix.rows(); ++r) {
        // A row is cols() adjacent cells starting at row(r), so the pointer pair copies exactly
        // one row. A matrix without rows gives an empty result, which differs from the {{0}} of
        // two empty sequences.
        rows.emplace_back(matrix.row(r), matrix.row(r) + matrix.cols());
    }
    return rows;
}

struct ReferenceMatrices {
    Rows score;
    Rows backtrace;
};

ReferenceMatrices reference_matrices(const TokenSequence& ref, const TokenSequence& hyp, bool levenshtein) {
    // The reference's flag selects the sorvik model, the opposite sense of this function's
    // parameter, hence the negation.
    const DistanceMatrices reference = testing::reference_distance_matrices(ref, hyp, !levenshtein);
    return {rows_of(reference.score_matrix), rows_of(reference.backtrace_matrix)};
}

const char* const LEV = "levenshtein";
const char* const SORVIK = "sorvik";

struct MatrixCase {
    // Also used as the suffix of the generated test name, so it must be unique within the suite
    // and hold only characters googletest accepts there.
    const char* name;
    TokenSequence ref;
    TokenSequence hyp;
    // A std::string rather than a pointer, so that a case can pass a name with a NUL character
    // inside its length.
    std::string cost_model;
    // Both expected matrices have hyp.size() + 1 rows of ref.size() + 1 cells.
    Rows score;
    // Codes 0 to 3 stand for a match (or the start corner), an insertion, a deletion and a
    // substitution; higher ones name ties. For ref {"x"} and hyp {"x", "x"}, the last cell costs 1
    // both by a match from the cell holding 1 and by an insertion from the cell holding 0, which
    // gives code 4.
    Rows backtrace;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatrixCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

class DistanceMatrixCaseTest : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(DistanceMatrixCaseTest, GivesExpectedMatrices) {
    const MatrixCase& c = GetParam();
    const DistanceMatrices with = compute_distance_matrix(c.ref, c.hyp, c.cost_model, true);
    EXPECT_EQ(rows_of(with.score_matrix), c.score);
    EXPECT_EQ(rows_of(with.backtrace_matrix), c.backtrace);

    // The second run leaves the backtrace out: the scores must not depend on that flag, and the
    // backtrace matrix must have no rows at all rather than rows of zeros.
    const DistanceMatrices without = compute_distance_matrix(c.ref, c.hyp, c.cost_model, false);
    EXPECT_EQ(rows_of(without.score_matrix), c.score);
    EXPECT_TRUE(without.backtrace_matrix.empty());
    EXPECT_EQ(without.backtrace_matrix.rows(), 0u);
}

// Single-token pairs: differ -> Levenshtein substitution (3); sorvik ties the
// substitution with insertion and deletion (13) unless a whole token is a
// delimiter, when it costs 3 and only INSERT and DELETE reach the cell (7).
const Rows SAME_1X1_SCORE = {{0, 1}, {1, 0}};
const Rows SAME_1X1_CODES = {{0, 2}, {1, 0}};
// The last cell is the cheapest of 1 + 1 by insertion, 1 + 1 by deletion and 0 + 1 by
// substitution, so substitution alone wins with 1.
const Rows LEV_DIFF_SCORE = {{0, 1}, {1, 1}};
const Rows LEV_DIFF_CODES = {{0, 2}, {1, 3}};
// Here a substitution costs 2, so all three steps reach the last cell at 2. With a delimiter the
// substitution would give 3, which leaves the score at 2 and changes only the code.
const Rows SORVIK_DIFF_SCORE = {{0, 1}, {1, 2}};
const Rows SORVIK_SUBST_CODES = {{0, 2}, {1, 13}};
const Rows SORVIK_DELIM_CODES = {{0, 2}, {1, 7}};

// clang-format off
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DistanceMatrixCaseTest,
    ::testing::Values(
        MatrixCase{"BothEmptyLevenshtein", {}, {}, LEV, {{0}}, {{0}}},
        MatrixCase{"BothEmptySorvik", {}, {}, SORVIK, {{0}}, {{0}}},
        MatrixCase{"EmptyHypothesis", {"a", "b", "c"}, {}, SORVIK, {{0, 1, 2, 3}}, {{0, 2, 2, 2}}},
        MatrixCase{"EmptyReference", {}, {"a", "b"}, LEV, {{0}, {1}, {2}}, {{0}, {1}, {1}}},
        MatrixCase{"EqualLevenshtein", {"a"}, {"a"}, LEV, SAME_1X1_SCORE, SAME_1X1_CODES},
        MatrixCase{"EqualSorvik", {"a"}, {"a"}, SORVIK, SAME_1X1_SCORE, SAME_1X1_CODES},
        MatrixCase{"DifferentLevenshtein", {"a"}, {"b"}, LEV, LEV_DIFF_SCORE, LEV_DIFF_CODES},
        MatrixCase{"DifferentSorvik", {"a"}, {"b"}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES},
        MatrixCase{"RefDelimiterSorvik", {"<"}, {"a"}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_DELIM_CODES},
        MatrixCase{"HypDelimiterSorvik", {"a"}, {">"}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_DELIM_CODES},
        MatrixCase{"BothDelimitersSorvik", {"<"}, {">"}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_DELIM_CODES},
        MatrixCase{"DelimiterLevenshtein", {"<"}, {"a"}, LEV, LEV_DIFF_SCORE, LEV_DIFF_CODES},
        MatrixCase{"DelimiterMatchesItself", {"<"}, {"<"}, SORVIK, SAME_1X1_SCORE, SAME_1X1_CODES},
        MatrixCase{"DoubledDelimiterIsNone", {"<<"}, {"a"}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES},
        MatrixCase{"DelimiterAndSpaceIsNone", {"a"}, {"< "}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES},
        MatrixCase{"DelimiterAgainstDoubled", {"<"}, {"<<"}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_DELIM_CODES},
        MatrixCase{"MatchInsertTie", {"x"}, {"x", "x"}, LEV, {{0, 1}, {1, 0}, {2, 1}}, {{0, 2}, {1, 0}, {1, 4}}},
        MatrixCase{"MatchDeleteTie", {"x", "x"}, {"x"}, SORVIK, {{0, 1, 2}, {1, 0, 1}}, {{0, 2, 2}, {1, 0, 5}}},
        MatrixCase{"SwapLevenshtein", {"x", "y"}, {"y", "x"}, LEV, {{0, 1, 2}, {1, 1, 1}, {2, 1, 2}},
                   {{0, 2, 2}, {1, 3, 0}, {1, 0, 13}}},
        MatrixCase{"SwapSorvik", {"x", "y"}, {"y", "x"}, SORVIK, {{0, 1, 2}, {1, 2, 1}, {2, 1, 2}},
                   {{0, 2, 2}, {1, 13, 0}, {1, 0, 7}}},
        MatrixCase{"WorkedExampleSorvik", {"a", "<", "b"}, {"a", "b"}, SORVIK,
                   {{0, 1, 2, 3}, {1, 0, 1, 2}, {2, 1, 2, 1}}, {{0, 2, 2, 2}, {1, 0, 2, 2}, {1, 1, 7, 0}}},
        MatrixCase{"WorkedExampleLevenshtein", {"a", "<", "b"}, {"a", "b"}, LEV,
                   {{0, 1, 2, 3}, {1, 0, 1, 2}, {2, 1, 1, 1}}, {{0, 2, 2, 2}, {1, 0, 2, 2}, {1, 1, 3, 0}}},
        MatrixCase{"EmptyTokensMatch", {""}, {""}, SORVIK, SAME_1X1_SCORE, SAME_1X1_CODES},
        MatrixCase{"EmptyAgainstTokenLevenshtein", {""}, {"a"}, LEV, LEV_DIFF_SCORE, LEV_DIFF_CODES},
        MatrixCase{"EmptyAgainstTokenSorvik", {"a"}, {""}, SORVIK, SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES},
        MatrixCase{"LetterCaseDiffers", {"A"}, {"a"}, LEV, LEV_DIFF_SCORE, LEV_DIFF_CODES},
        MatrixCase{"NormalisationDiffers", {"\xC3\xA9"}, {"e\xCC\x81"}, LEV, LEV_DIFF_SCORE, LEV_DIFF_CODES},
        MatrixCase{"EmbeddedNulDiffers", {std::string("a\0b", 3)}, {std::string("a\0c", 3)}, LEV, LEV_DIFF_SCORE,
                   LEV_DIFF_CODES},
        // Only the exact name selects the Levenshtein model.
        MatrixCase{"ModelNameCapitalised", {"a"}, {"b"}, "Levenshtein", SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES},
        MatrixCase{"ModelNameLeadingSpace", {"a"}, {"b"}, " levenshtein", SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES},
        MatrixCase{"ModelNameTrailingSpace", {"a"}, {"b"}, "levenshtein ", SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES},
        MatrixCase{"ModelNameTrailingNul", {"a"}, {"b"}, std::string("levenshtein\0", 12), SORVIK_DIFF_SCORE,
                   SORVIK_SUBST_CODES},
        MatrixCase{"ModelNameEmpty", {"a"}, {"b"}, "", SORVIK_DIFF_SCORE, SORVIK_SUBST_CODES}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });
// clang-format on
// clang-format on

TEST(DistanceMatrix, BorderCodes) {
    // Four reference and three hypothesis tokens make the matrix 4 rows by 5 columns, so swapped
    // dimensions would show in the border checks.
    const DistanceMatrices result = compute_distance_matrix({"a", "b", "c", "d"}, {"b", "c", "a"}, SORVIK, true);
    const Rows codes = rows_of(result.backtrace_matrix);
    EXPECT_EQ(codes[0], (std::vector<std::int32_t>{0, 2, 2, 2, 2}));
    // Starts at row 1 because the corner belongs to row 0 and has code 0. Below it, only
    // insertions can reach the first column.
    for (std::size_t i = 1; i < codes.size(); ++i) EXPECT_EQ(codes[i][0], 1) << "row " << i;
}

// Seeded random sequences over small alphabets holding the delimiters, so that
// ties, delimiter substitutions and repeated tokens are frequent.
TEST(DistanceMatrix, AgreesWithReferenceOnRandomSequences) {
    // The third alphabet mixes the delimiters with two tokens that are not delimiters, the doubled
    // "<<" and the empty token, so near misses meet real delimiters often.
    const std::vector<std::vector<std::string>> alphabets = {
        {"a", "b"}, {"a", "<", ">"}, {"<", ">", "<<", ""}, {"x", "y", "z", "<", "\xC3\xA9"}};
    // The fixed seed makes a failing round repeatable with the same standard library; the
    // distributions may draw other values under a different one.
    std::mt19937 random(20240611u);
    std::size_t compared = 0;
    for (int round = 0; round < 400; ++round) {
        // The alphabets take turns, so each serves 100 of the 400 rounds.
        const auto& alphabet = alphabets[static_cast<std::size_t>(round) % alphabets.size()];
        // Length 0 is included, so empty sequences on either side also come up.
        std::uniform_int_distribution<std::size_t> length(0, 7);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        auto sequence = [&]() {
            TokenSequence tokens(length(random));
            for (std::string& t : tokens) t = alphabet[pick(random)];
            return tokens;
        };
        // Two separate statements fix the order of the draws: the reference takes its length and
        // tokens from the generator before the hypothesis does.
        const TokenSequence ref = sequence();
        const TokenSequence hyp = sequence();
        for (const bool levenshtein : {true, false}) {
            const ReferenceMatrices expected = reference_matrices(ref, hyp, levenshtein);
            const DistanceMatrices actual = compute_distance_matrix(ref, hyp, levenshtein ? LEV : SORVIK, true);
            ASSERT_EQ(rows_of(actual.score_matrix), expected.score) << "round " << round;
            ASSERT_EQ(rows_of(actual.backtrace_matrix), expected.backtrace) << "round " << round;
            for (const std::int32_t code : actual.backtrace_matrix.cells()) {
                // These checks do not rely on the reference: they would still fail if both
                // implementations agreed on a code outside the permitted set.
                ASSERT_TRUE(code >= 0 && code <= 14);
                ASSERT_TRUE(code != 6 && code != 11 && code != 12 && code != 14) << "code " << code;
            }
            ++compared;
        }
    }
    // 400 rounds under two models each; the count shows that the loops really ran in full.
    EXPECT_EQ(compared, 800u);
}

TEST(DelimiterSet, HoldsExactlyTheTwoDelimiters) {
    EXPECT_EQ(delimiter_set(), (DelimiterSet{"<", ">"}));
    for (const char* token : {"<", ">"}) EXPECT_TRUE(is_delimiter(token)) << token;
    // Only a whole token equal to a delimiter counts, so tokens that merely contain one, repeat it
    // or add a space must be refused.
    for (const char* token : {"", "<<", "< ", " <", "<>", "a", "\xEF\xBC\x9C"}) {
        EXPECT_FALSE(is_delimiter(token)) << token;
    }
    // The explicit length keeps the NUL as a second character. A comparison that stopped at the
    // NUL would see just "<" and accept the token.
    EXPECT_FALSE(is_delimiter(std::string("<\0", 2)));
}

TEST(InternTokens, EqualTokensShareIdsAcrossBothSequences) {
    const TokenIds ids = intern_tokens({"a", "<", "a", ""}, {"<", "b", "", "a"});
    // The sizes are asserted, not just expected, because the lines below index up to element 3 of
    // both lists.
    ASSERT_EQ(ids.ref.size(), 4u);
    ASSERT_EQ(ids.hyp.size(), 4u);
    EXPECT_EQ(ids.ref[0], ids.ref[2]);
    EXPECT_EQ(ids.ref[0], ids.hyp[3]);
    EXPECT_EQ(ids.ref[1], ids.hyp[0]);
    EXPECT_EQ(ids.ref[3], ids.hyp[2]);
    // One id for each distinct token, in the order "a", "<", the empty token and "b". Comparing
    // all six pairs rules out an interner that passes the equality checks above by giving every
    // token the same id.
    const std::vector<std::int32_t> distinct = {ids.ref[0], ids.ref[1], ids.ref[3], ids.hyp[1]};
    for (std::size_t x = 0; x < distinct.size(); ++x) {
        for (std::size_t y = x + 1; y < distinct.size(); ++y) EXPECT_NE(distinct[x], distinct[y]);
    }
    for (std::size_t k = 0; k < ids.ref.size(); ++k) {
        // "<" stands at index 1 of the reference and index 0 of the hypothesis, so these two ids
        // alone must be recognised as delimiters. One loop serves both lists because each has four
        // tokens.
        EXPECT_EQ(TokenInterner::is_delimiter_id(ids.ref[k]), k == 1);
        EXPECT_EQ(TokenInterner::is_delimiter_id(ids.hyp[k]), k == 0);
    }
}

}  // namespace
}  // namespace sorvik
