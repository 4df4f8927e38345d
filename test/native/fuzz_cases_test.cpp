// Seeded random replays of the fuzz cases (test/fuzz/*_case.hpp), so that the
// properties the fuzzers check hold in every ordinary test run too, and the
// regression cases the fuzzers found.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "test/fuzz/beam_search_case.hpp"
#include "test/fuzz/distance_matrix_case.hpp"
#include "test/fuzz/distance_matrix_checks.hpp"
#include "test/fuzz/optimal_cells_case.hpp"
#include "test/fuzz/split_code_points_case.hpp"
#include "test/fuzz/utf8_to_code_points_case.hpp"

namespace sorvik::fuzz {

using beam::AlignmentInput;
using beam::SegmentEnd;
using matrix::compute_distance_matrix;
using matrix::CostModel;
using matrix::DistanceMatrices;
using matrix::TokenSequence;
namespace {

// Draws the length first, uniformly from 0 to max_size inclusive, so empty inputs turn up as well.
// It advances the caller's generator, so the bytes of a round depend on the draws of all rounds
// before it: a change to a size limit or to the number of draws changes every later input.
std::vector<std::uint8_t> random_bytes(std::mt19937& rng, std::size_t max_size) {
    std::uniform_int_distribution<std::size_t> size(0, max_size);
    // The distribution is drawn as int and narrowed below, because the standard does not allow
    // uniform_int_distribution over 8-bit types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> out(size(rng));
    for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(byte(rng));
    return out;
}

// The case reports a broken property by throwing, and ASSERT_NO_THROW ends the test at the first
// such round. To reach that round again, replay from the seed, not from the round number alone.
TEST(FuzzCases, DistanceMatricesSatisfyTheRecurrenceOnRandomInputs) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        const std::vector<std::uint8_t> bytes = random_bytes(rng, 120);
        ASSERT_NO_THROW(run_distance_matrix_case(bytes.data(), bytes.size())) << "round " << round;
    }
}

TEST(FuzzCases, SplitCodePointsMatchesTheLeadByteRulesOnRandomInputs) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        const std::vector<std::uint8_t> bytes = random_bytes(rng, 12);
        ASSERT_NO_THROW(run_split_code_points_case(bytes.data(), bytes.size())) << "round " << round;
    }
}

// The checker itself must reject wrong matrices, or the fuzzer proves nothing.
TEST(FuzzCases, CheckerRejectsCorruptedMatrices) {
    // Rows follow hyp and columns follow ref, so the matrices are 3 by 4. Cell (2, 2) sets "ab"
    // against "a<": replacing the delimiter costs 3, but one deletion and one insertion cost 2, so
    // 2 is right and the 3 planted below is wrong.
    const TokenSequence ref = {"a", "<", "b"};
    const TokenSequence hyp = {"a", "b"};
    const DistanceMatrices good = compute_distance_matrix(ref, hyp, "sorvik", true);
    // The untouched matrices must pass first; otherwise a checker that throws on everything would
    // satisfy the expectations below.
    ASSERT_NO_THROW(check_distance_matrices(ref, hyp, CostModel::SORVIK, true, good));

    struct Corruption {
        const char* name;
        bool score;
        std::size_t i, j;
        std::int32_t value;
    };
    const Corruption corruptions[] = {
        {"inner score one too high", true, 2, 2, 3},
        {"border score", true, 0, 2, 1},
        {"tie code where only one candidate wins", false, 2, 3, 4},
        {"code of a set that cannot occur", false, 2, 2, 6},
        {"origin code", false, 0, 0, 2},
    };
    for (const Corruption& c : corruptions) {
        // A fresh copy for each entry keeps exactly one cell wrong, so one corruption cannot hide
        // that another goes unnoticed.
        DistanceMatrices bad = good;
        (c.score ? bad.score_matrix : bad.backtrace_matrix).at(c.i, c.j) = c.value;
        EXPECT_THROW(check_distance_matrices(ref, hyp, CostModel::SORVIK, true, bad), std::logic_error) << c.name;
    }
    // The Levenshtein matrix is no sorvik matrix: the delimiter substitution differs.
    const DistanceMatrices levenshtein = compute_distance_matrix(ref, hyp, "levenshtein", true);
    // Both models give 1 in the last cell, but at (2, 2) Levenshtein has 1 where sorvik has 2. The
    // checker therefore has to look at inner cells, not just the final distance.
    EXPECT_THROW(check_distance_matrices(ref, hyp, CostModel::SORVIK, true, levenshtein), std::logic_error);
}

TEST(FuzzCases, Utf8DecodingMatchesWellFormednessOnRandomInputs) {
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        const std::vector<std::uint8_t> bytes = random_bytes(rng, 10);
        ASSERT_NO_THROW(run_utf8_to_code_points_case(bytes.data(), bytes.size())) << "round " << round;
    }
    // The table of well-formed sequences, at its edges.
    const std::pair<std::string, bool> edges[] = {
        {"\x7F", true},
        {"\xC2\x80", true},
        {"\xC1\xBF", false},
        {"\xE0\xA0\x80", true},
        {"\xE0\x9F\xBF", false},
        {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false},
        {"\xF0\x90\x80", false},
        {"\x80", false},
        {"\xF8\x88\x80\x80\x80", false},
    };
    // The rejected edges lie one step outside the valid ranges: E0 9F BF would be U+07FF in an
    // overlong form, ED A0 80 the surrogate U+D800, and F4 90 80 80 would be U+110000. The case
    // must hold on malformed texts too, so it runs for every entry.
    for (const auto& [text, well_formed] : edges) {
        EXPECT_EQ(is_well_formed_utf8(text), well_formed) << text.size() << " bytes";
        const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
        EXPECT_NO_THROW(run_utf8_to_code_points_case(data, text.size()));
    }
}

TEST(FuzzCases, BeamSearchRowsStayInsideAndAdvanceOnRandomInputs) {
    std::mt19937 rng(4242);
    int with_rows = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::uint8_t> bytes = random_bytes(rng, 200);
        // Declared outside the macro, since the statement given to ASSERT_NO_THROW runs in a block
        // of its own.
        std::size_t rows = 0;
        ASSERT_NO_THROW(rows = run_beam_search_case(bytes.data(), bytes.size())) << "round " << round;
        // Only searches with at least two rows count.
        with_rows += rows > 1 ? 1 : 0;
    }
    // The replays must reach searches that close several segments.
    EXPECT_GT(with_rows, 30);
}

TEST(FuzzCases, OptimalCellsMatchTheFullMatricesOnRandomInputs) {
    std::mt19937 rng(2718);
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::uint8_t> bytes = random_bytes(rng, 120);
        ASSERT_NO_THROW(run_optimal_cells_case(bytes.data(), bytes.size())) << "round " << round;
    }
}

TEST(FuzzCases, SegmentEndCheckerRejectsBadRows) {
    AlignmentInput input;
    input.ref = U"<ab>";
    input.hyp = U"<ab>";
    // Four code points on each side make 3 the last valid index; -1 stands for the position before
    // the first.
    input.ref_max_idx = 3;
    input.hyp_max_idx = 3;
    // The first row leaves the hypothesis at -1 and moves only the reference, which is allowed:
    // one index may stand still as long as the other advances.
    ASSERT_NO_THROW(check_segment_ends(input, {{-1, 0, 1}, {3, 3, 0}}));
    const std::vector<std::vector<SegmentEnd>> bad = {
        {{4, 3, 0}},             // past the last hypothesis index
        {{0, -2, 0}},            // before the start
        {{2, 2, 0}, {1, 3, 0}},  // the hypothesis index goes back
        {{2, 2, 0}, {2, 2, 1}},  // neither index moves
        {{-1, -1, 0}},           // the start itself is no segment end
        {{1, 1, 0.5}},           // no whole cost
        {{1, 1, -1}},            // negative cost
    };
    // The faulty row is the last of each list, so back() names it in the failure message.
    for (const auto& ends : bad) {
        EXPECT_THROW(check_segment_ends(input, ends), std::logic_error)
            << "(" << ends.back().hyp_idx << ", " << ends.back().ref_idx << ", " << ends.back().cost << ")";
    }
}

}  // namespace
}  // namespace sorvik::fuzz
