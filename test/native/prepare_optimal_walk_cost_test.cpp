#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "beam/beam_search.hpp"
#include "beam/path_state.hpp"
#include "prepare/cheapest_walk.hpp"
#include "prepare/optimal_walk_cost.hpp"
#include "prepare/piecewise_alignment.hpp"
#include "test/native/beam_test_inputs.hpp"
#include "test/native/random_walk_inputs.hpp"

namespace sorvik::prepare {

using beam::AlignmentInput;
using beam::beam_search;
using beam::is_finished;
using beam::PathState;
using beam::SegmentEnd;
using beam::step_diagonal;
using beam::step_hyp;
using beam::step_ref;
using beam::Successor;
using beam::surcharge_at;
namespace {

constexpr std::int64_t NONE = std::numeric_limits<std::int64_t>::max();

// The lowest sum of step costs over every finished walk, by trying each
// walk with the search's own step functions: what lowest_segment_sum must
// find without enumerating.
void walk_all(const AlignmentInput& in, const PathState& p, std::int64_t sum, std::int64_t& best) {
    if (sum >= best) return;
    if (is_finished(in, p)) {
        best = sum;
        return;
    }
    const std::int64_t surcharge = surcharge_at(in, p);
    Successor s;
    const auto follow = [&](bool made) {
        if (!made) return;
        const std::int64_t step = (s.closes ? s.closed_cost : 0) + s.state.pending_cost - p.pending_cost;
        walk_all(in, s.state, sum + step, best);
    };
    follow(step_hyp(in, p, surcharge, s));
    follow(step_ref(in, p, surcharge, s));
    follow(step_diagonal(in, p, surcharge, s));
}

std::int64_t lowest_by_every_walk(const AlignmentInput& in) {
    std::int64_t best = NONE;
    walk_all(in, PathState{}, 0, best);
    return best == NONE ? -1 : best;
}

TEST(OptimalWalkCost, IsTheLowestSumOfEveryWalkOfTheSteps) {
    std::mt19937 random(23);
    int finished = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string ref = test::random_delimited(random, 1 + static_cast<int>(random() % 3), "abxy");
        const std::string hyp = test::random_delimited(random, static_cast<int>(random() % 3), "abxy");
        const int ref_size = static_cast<int>(test::make_input(ref, "").ref.size());
        const int hyp_size = static_cast<int>(test::make_input(hyp, "").ref.size());
        const AlignmentInput in = test::make_input(ref, hyp, test::random_step_options(random, ref_size, hyp_size));
        const std::int64_t want = lowest_by_every_walk(in);
        ASSERT_EQ(lowest_segment_sum(in, NONE), want) << ref << " / " << hyp;
        if (want < 0) continue;
        ++finished;
        // A bound above the lowest changes nothing; one at or below it is
        // given back.
        EXPECT_EQ(lowest_segment_sum(in, want + 1), want);
        EXPECT_EQ(lowest_segment_sum(in, want), want);
        if (want > 0) {
            EXPECT_EQ(lowest_segment_sum(in, want - 1), want - 1);
        }
    }
    EXPECT_GT(finished, 200);
}

TEST(OptimalWalkCost, BoundsTheSumOfEveryWalkTheSearchFinds) {
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        const std::string ref = test::random_delimited(random, 3 + static_cast<int>(random() % 6), "abcab");
        const std::string hyp = test::random_delimited(random, 3 + static_cast<int>(random() % 6), "abcab");
        const AlignmentInput in = test::make_input(ref, hyp);
        const std::int64_t lowest = lowest_segment_sum(in, NONE);
        for (const std::int32_t beam : {1, 3, 10, 100}) {
            const std::vector<SegmentEnd> ends = beam_search(in, beam);
            const std::int64_t sum = segment_sum_of(in, ends);
            if (sum >= 0) {
                EXPECT_GE(sum, lowest) << ref << " / " << hyp << " beam " << beam;
            }
        }
    }
}

TEST(OptimalWalkCost, SegmentSumOfAWalkKnownWhole) {
    const AlignmentInput in = test::make_input("<ab>", "<ac>");
    EXPECT_EQ(segment_sum_of(in, {SegmentEnd{3, 3, 3}}), 3);
    EXPECT_EQ(segment_sum_of(in, {SegmentEnd{1, 3, 2}, SegmentEnd{3, 3, 3}}), 5);
    // short of the end of both texts: what follows the last end is unknown
    EXPECT_EQ(segment_sum_of(in, {SegmentEnd{3, 2, 3}}), -1);
    EXPECT_EQ(segment_sum_of(in, {}), -1);
    EXPECT_EQ(segment_sum_of(test::make_input("", ""), {}), 0);
}

// The search with narrow beams first keeps a walk whose sum is within 2% of
// the lowest, so never one more than 2% dearer than the full beam's, or the
// walk that weighs least of all (cheapest_walk.hpp), which weighs no more
// than the full beam's; searching at the full beam alone gives exactly
// beam_search's rows.
TEST(OptimalWalkCost, NarrowBeamsFirstStayWithinTwoPercentOfTheFullBeamOrWeighNoMore) {
    std::mt19937 random(11);
    int different = 0;
    int lighter = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string ref = test::random_delimited(random, 6 + static_cast<int>(random() % 8), "abcdeab");
        const std::string hyp = test::random_delimited(random, 6 + static_cast<int>(random() % 8), "abcdeab");
        const AlignmentInput in = test::make_input(ref, hyp);
        const DelimitedText ref_side{in.ref, in.ref_char_types, in.ref_index_map};
        const DelimitedText hyp_side{in.hyp, in.hyp_char_types, in.hyp_index_map};
        PieceOptions full;
        full.narrow_first = false;
        const std::vector<SegmentEnd> wide = align_in_pieces(ref_side, hyp_side, 200, full);
        const std::vector<SegmentEnd> narrow_first = align_in_pieces(ref_side, hyp_side, 200, PieceOptions{});
        const std::int64_t wide_sum = segment_sum_of(in, wide);
        const std::int64_t narrow_sum = segment_sum_of(in, narrow_first);
        ASSERT_GE(wide_sum, 0);
        ASSERT_GE(narrow_sum, 0);
        EXPECT_TRUE(50 * narrow_sum <= 51 * wide_sum || walk_weight_of(narrow_first) <= walk_weight_of(wide))
            << ref << " / " << hyp;
        if (narrow_first != wide) ++different;
        if (walk_weight_of(narrow_first) < walk_weight_of(wide)) ++lighter;
    }
    EXPECT_LT(different, 40);
    EXPECT_GT(lighter, 0);
}

// A single word pair too large for one window is proven in the band its
// narrow walk's sum leaves: the walk kept is within 2% of the full beam's
// (and never below the lowest sum), on pairs cheap to prove (a few edits)
// and on one that is not (edits throughout, searched at the full beam).
TEST(OptimalWalkCost, NarrowBeamsFirstOnALongWordPairStayWithinTwoPercent) {
    std::mt19937 random(3);
    std::string long_word;
    for (int k = 0; k < 600; ++k) long_word += "abcde"[random() % 5];
    std::string every_third = long_word;
    for (std::size_t k = 0; k < every_third.size(); k += 3) every_third[k] = 'x';
    const struct {
        std::string ref;
        std::string hyp;
    } cases[] = {
        {long_word, long_word.substr(0, 200) + long_word.substr(230)},
        {long_word, long_word.substr(0, 400) + "xxxxxxxx" + long_word.substr(400)},
        {long_word, long_word.substr(0, 100) + "xyxyx" + long_word.substr(105)},
        {std::string(500, 'a'), std::string(490, 'a') + std::string(5, 'b')},
        {long_word, every_third},
    };
    PieceOptions options;
    options.window_length = 64;
    PieceOptions full = options;
    full.narrow_first = false;
    for (const auto& c : cases) {
        const AlignmentInput in = test::make_input("<" + c.ref + ">", "<" + c.hyp + ">");
        const DelimitedText ref_side{in.ref, in.ref_char_types, in.ref_index_map};
        const DelimitedText hyp_side{in.hyp, in.hyp_char_types, in.hyp_index_map};
        const std::int64_t wide_sum = segment_sum_of(in, align_in_pieces(ref_side, hyp_side, 200, full));
        const std::int64_t narrow_sum = segment_sum_of(in, align_in_pieces(ref_side, hyp_side, 200, options));
        ASSERT_GT(wide_sum, 0) << c.hyp;
        ASSERT_GT(narrow_sum, 0) << c.hyp;
        EXPECT_LE(50 * narrow_sum, 51 * wide_sum) << c.hyp;
    }
}

}  // namespace
}  // namespace sorvik::prepare
