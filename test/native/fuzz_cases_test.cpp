// Seeded random replays of the fuzz cases (test/fuzz/*_case.hpp), so that the
// properties the fuzzers check hold in every ordinary test run too, and the
// regression cases the fuzzers found.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "test/fuzz/distance_matrix_case.hpp"
#include "test/fuzz/distance_matrix_checks.hpp"
#include "test/fuzz/split_code_points_case.hpp"

namespace sorvik::fuzz {
namespace {

std::vector<std::uint8_t> random_bytes(std::mt19937& rng, std::size_t max_size) {
    std::uniform_int_distribution<std::size_t> size(0, max_size);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> out(size(rng));
    for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(byte(rng));
    return out;
}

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
    const TokenSequence ref = {"a", "<", "b"};
    const TokenSequence hyp = {"a", "b"};
    const DistanceMatrices good = compute_distance_matrix(ref, hyp, "sorvik", true);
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
        DistanceMatrices bad = good;
        (c.score ? bad.score_matrix : bad.backtrace_matrix).at(c.i, c.j) = c.value;
        EXPECT_THROW(check_distance_matrices(ref, hyp, CostModel::SORVIK, true, bad), std::logic_error) << c.name;
    }
    // The Levenshtein matrix is no sorvik matrix: the delimiter substitution differs.
    const DistanceMatrices levenshtein = compute_distance_matrix(ref, hyp, "levenshtein", true);
    EXPECT_THROW(check_distance_matrices(ref, hyp, CostModel::SORVIK, true, levenshtein), std::logic_error);
}

}  // namespace
}  // namespace sorvik::fuzz
