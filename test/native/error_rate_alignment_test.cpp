// The bit-parallel banded aligner against the full-matrix reference: the
// same counts and the same steps on seeded random pairs of every shape, on
// the full, banded and run-by-run paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "score/error_rate_alignment.hpp"
#include "test/fuzz/token_alignment_case.hpp"
#include "test/reference/edit_script.hpp"

namespace sorvik::score {
namespace {

using Tokens = std::vector<std::int32_t>;

void expect_same_as_reference(const Tokens& ref, const Tokens& hyp, const AlignmentTuning& tuning) {
    const EditScript expected = testing::reference_edit_script(ref, hyp);
    const EditScript counted = align_tokens(ref.data(), ref.size(), hyp.data(), hyp.size(), false, tuning);
    const EditScript walked = align_tokens(ref.data(), ref.size(), hyp.data(), hyp.size(), true, tuning);
    for (const EditScript* got : {&counted, &walked}) {
        EXPECT_EQ(got->counts.hits, expected.counts.hits);
        EXPECT_EQ(got->counts.substitutions, expected.counts.substitutions);
        EXPECT_EQ(got->counts.deletions, expected.counts.deletions);
        EXPECT_EQ(got->counts.insertions, expected.counts.insertions);
    }
    EXPECT_TRUE(counted.ops.empty());
    ASSERT_EQ(walked.ops.size(), expected.ops.size());
    EXPECT_TRUE(std::equal(walked.ops.begin(), walked.ops.end(), expected.ops.begin()));
}

// A reference of random tokens and a hypothesis made from it by random edits
// at the given rate, or (rate 1) drawn independently.
std::pair<Tokens, Tokens> random_pair(std::mt19937& random, std::size_t length, int alphabet, double rate) {
    std::uniform_int_distribution<int> token(0, alphabet - 1);
    std::uniform_real_distribution<double> unit(0, 1);
    Tokens ref(length);
    for (auto& t : ref) t = token(random);
    Tokens hyp;
    for (std::size_t p = 0; p < ref.size(); ++p) {
        const double u = unit(random);
        if (u >= rate) {
            hyp.push_back(ref[p]);
        } else if (u < rate / 3) {
            hyp.push_back(token(random));
        } else if (u < 2 * rate / 3) {
            hyp.push_back(ref[p]);
            hyp.push_back(token(random));
        }
    }
    if (rate >= 1) {
        hyp.resize(std::uniform_int_distribution<std::size_t>(0, 2 * length)(random));
        for (auto& t : hyp) t = token(random);
    }
    return {ref, hyp};
}

const AlignmentTuning DEFAULT_TUNING{};
// Every input banded, runs of a few columns each, and all but the most
// frequent few tokens on listed positions.
const AlignmentTuning SMALL_TUNING{0, 16, 64};
// Runs of a few columns and room for few saved states: runs cut in levels.
const AlignmentTuning LEVELS_TUNING{0, 8, 64, 16};

TEST(TokenAlignment, EmptyAndSingleTokenSides) {
    const std::vector<std::pair<Tokens, Tokens>> cases = {
        {{}, {}},
        {{1}, {}},
        {{}, {1}},
        {{1, 2, 3}, {}},
        {{}, {4, 5}},
        {{1}, {1}},
        {{1}, {2}},
        // ties of the last cell, as the JavaScript walk breaks them
        {{1, 2}, {2, 3}},
        {{2, 3}, {1, 2}},
        {{1}, {2, 1}},
        {{1, 2}, {2}},
        {{1, 2}, {2, 1}},
        // a common prefix whose tokens recur after it: the walk leaves the
        // rest at row or column p and goes on through the prefix
        {{1, 1, 2}, {1, 2}},
        {{1, 2}, {1, 1, 2}},
        {{1, 2, 1}, {1}},
        {{1}, {1, 2, 1}},
        {{5, 1, 5, 3}, {5, 3}},
        {{5, 3}, {5, 1, 5, 3}},
        {{1, 2, 3, 1, 2}, {1, 2}},
        {{7, 7, 7}, {7}},
    };
    for (const auto& tuning : {DEFAULT_TUNING, SMALL_TUNING}) {
        for (const auto& [ref, hyp] : cases) expect_same_as_reference(ref, hyp, tuning);
    }
}

TEST(TokenAlignment, RandomPairsMatchTheFullMatrixWalk) {
    std::mt19937 random(20261221);
    const std::vector<std::size_t> lengths = {1, 2, 5, 63, 64, 65, 127, 128, 129, 300, 700};
    for (const std::size_t length : lengths) {
        for (const int alphabet : {2, 4, 30, 1000}) {
            for (const double rate : {0.05, 0.3, 1.0}) {
                const auto [ref, hyp] = random_pair(random, length, alphabet, rate);
                SCOPED_TRACE(::testing::Message()
                             << "length " << length << " alphabet " << alphabet << " rate " << rate);
                expect_same_as_reference(ref, hyp, DEFAULT_TUNING);
                expect_same_as_reference(ref, hyp, SMALL_TUNING);
                expect_same_as_reference(hyp, ref, SMALL_TUNING);
                expect_same_as_reference(ref, hyp, LEVELS_TUNING);
            }
        }
    }
}

TEST(TokenAlignment, LongPairsOnTheBandedPath) {
    // Past the full-column size, so the default tuning searches a band; a
    // long common stretch, a block rewritten, a block dropped and one added.
    std::mt19937 random(7);
    for (const int alphabet : {3, 50}) {
        auto [ref, hyp] = random_pair(random, 2500, alphabet, 0.1);
        hyp.erase(hyp.begin() + 400, hyp.begin() + 700);
        hyp.insert(hyp.begin() + 1500, ref.begin(), ref.begin() + 200);
        std::reverse(hyp.begin() + 1000, hyp.begin() + 1100);
        expect_same_as_reference(ref, hyp, DEFAULT_TUNING);
        expect_same_as_reference(hyp, ref, AlignmentTuning{0, 4096});
        expect_same_as_reference(ref, hyp, AlignmentTuning{0, 64, 64, 64});
    }
}

TEST(TokenAlignment, ShortHypothesisAgainstALongReferenceKeepsItsRuns) {
    // A short hypothesis whose walk bits for every column would pass the
    // budget goes through the runs of the general path instead.
    std::mt19937 random(3);
    for (const std::size_t hyp_length : {std::size_t{40}, std::size_t{300}}) {
        auto [ref, hyp] = random_pair(random, 3000, 4, 0.2);
        hyp.resize(hyp_length);
        expect_same_as_reference(ref, hyp, AlignmentTuning{512, 256, std::size_t{16} << 20});
    }
}

TEST(TokenAlignment, ManyDistinctTokensUseListedPositions) {
    // Distinct ids nearly throughout, negative ones included: with the small
    // tuning almost every token is on listed positions.
    std::mt19937 random(11);
    Tokens ref(3000);
    Tokens hyp(3000);
    for (std::size_t p = 0; p < ref.size(); ++p) {
        ref[p] = static_cast<std::int32_t>(p * 7919 % 100003) - 50000;
        hyp[p] = random() % 5 == 0 ? static_cast<std::int32_t>(random() % 100003) - 50000 : ref[p];
    }
    expect_same_as_reference(ref, hyp, DEFAULT_TUNING);
    expect_same_as_reference(ref, hyp, SMALL_TUNING);
}

TEST(TokenAlignment, FuzzCaseHoldsOnRandomBytes) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> size(0, 600);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes(size(random));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
        ASSERT_NO_THROW(fuzz::run_token_alignment_case(bytes.data(), bytes.size())) << "round " << round;
    }
}

}  // namespace
}  // namespace sorvik::score
