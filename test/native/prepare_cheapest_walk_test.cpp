#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "beam/beam_search.hpp"
#include "beam/path_state.hpp"
#include "prepare/cheapest_walk.hpp"
#include "prepare/optimal_walk_cost.hpp"
#include "test/native/beam_test_inputs.hpp"
#include "test/native/random_walk_inputs.hpp"

namespace sorvik::prepare {

using beam::AlignmentInput;
using beam::beam_search;
using beam::is_finished;
using beam::PathState;
using beam::projected_cost;
using beam::SegmentEnd;
using beam::Successor;
using beam::surcharge_at;
namespace {

constexpr std::int64_t NONE = std::numeric_limits<std::int64_t>::max();

// The lowest weight (RANK_WEIGHT times the search's rank of the finished
// walk plus its segment sum) of every walk of the search's own steps that
// closes its last segment at the end of both texts: what cheapest_walk must
// find without enumerating.
void walk_all(const AlignmentInput& in, const PathState& p, std::int64_t closed_sum, std::int64_t& best) {
    if (is_finished(in, p)) {
        if (p.closed_hyp_idx == in.hyp_max_idx && p.closed_ref_idx == in.ref_max_idx) {
            best = std::min(best, RANK_WEIGHT * projected_cost(p) + closed_sum);
        }
        return;
    }
    const std::int64_t surcharge = surcharge_at(in, p);
    Successor s;
    const auto follow = [&](bool made) {
        if (made) walk_all(in, s.state, closed_sum + (s.closes ? s.closed_cost : 0), best);
    };
    follow(beam::step_hyp(in, p, surcharge, s));
    follow(beam::step_ref(in, p, surcharge, s));
    follow(beam::step_diagonal(in, p, surcharge, s));
}

std::int64_t lowest_weight_of_every_walk(const AlignmentInput& in) {
    std::int64_t best = NONE;
    walk_all(in, PathState{}, 0, best);
    return best;
}

bool ends_at_the_end(const AlignmentInput& in, const std::vector<SegmentEnd>& ends) {
    return !ends.empty() && ends.back().hyp_idx == in.hyp_max_idx && ends.back().ref_idx == in.ref_max_idx;
}

TEST(CheapestWalk, WeighsWhatTheLowestOfEveryWalkOfTheStepsWeighs) {
    std::mt19937 random(41);
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string ref = test::random_delimited(random, 1 + static_cast<int>(random() % 3), "abxy");
        const std::string hyp = test::random_delimited(random, static_cast<int>(random() % 3), "abxy");
        const int ref_size = static_cast<int>(test::make_input(ref, "").ref.size());
        const int hyp_size = static_cast<int>(test::make_input(hyp, "").ref.size());
        const AlignmentInput in = test::make_input(ref, hyp, test::random_step_options(random, ref_size, hyp_size));
        const std::int64_t want = lowest_weight_of_every_walk(in);
        const std::vector<SegmentEnd> ends = cheapest_walk(in, NO_WALK_WEIGHT);
        if (want == NONE) {
            EXPECT_TRUE(ends.empty()) << ref << " / " << hyp;
            continue;
        }
        ++found;
        ASSERT_TRUE(ends_at_the_end(in, ends)) << ref << " / " << hyp;
        EXPECT_EQ(walk_weight_of(ends), want) << ref << " / " << hyp;
        // The segment ends are the search's: their costs add up to a sum no
        // lower than the lowest any walk has.
        EXPECT_GE(segment_sum_of(in, ends), lowest_segment_sum(in, NONE)) << ref << " / " << hyp;
        // Only walks below the bound are looked at.
        EXPECT_EQ(walk_weight_of(cheapest_walk(in, want + 1)), want) << ref << " / " << hyp;
        EXPECT_TRUE(cheapest_walk(in, want).empty()) << ref << " / " << hyp;
    }
    EXPECT_GT(found, 250);
}

// On texts too long to enumerate, no beam finds a walk that weighs less
// (pruning by the bound and by the rest of the texts drops no walk that
// could still be the cheapest), and a wide beam's walk usually weighs the
// same.
TEST(CheapestWalk, NoBeamFindsALighterWalk) {
    std::mt19937 random(7);
    int as_light = 0;
    for (int round = 0; round < 60; ++round) {
        const std::string ref = test::random_delimited(random, 4 + static_cast<int>(random() % 8), "abcab");
        const std::string hyp = test::random_delimited(random, 4 + static_cast<int>(random() % 8), "abcab");
        const AlignmentInput in = test::make_input(ref, hyp);
        const std::vector<SegmentEnd> cheapest = cheapest_walk(in, NO_WALK_WEIGHT);
        ASSERT_TRUE(ends_at_the_end(in, cheapest)) << ref << " / " << hyp;
        const std::int64_t weight = walk_weight_of(cheapest);
        for (const std::int32_t beam : {1, 10, 100, 1000}) {
            const std::vector<SegmentEnd> ends = beam_search(in, beam);
            if (!ends_at_the_end(in, ends)) continue;
            EXPECT_LE(weight, walk_weight_of(ends)) << ref << " / " << hyp << " beam " << beam;
            if (beam == 1000 && weight == walk_weight_of(ends)) ++as_light;
            // A beam's walk as the bound: the same walk's weight is found.
            EXPECT_EQ(walk_weight_of(cheapest_walk(in, walk_weight_of(ends) + 1)), weight);
        }
    }
    EXPECT_GT(as_light, 30);
}

TEST(CheapestWalk, WeightOfAWalkCountsSegmentsOfBothTextsTwiceInItsRank) {
    const std::int64_t once = RANK_WEIGHT + 1;
    const std::int64_t twice = 2 * RANK_WEIGHT + 1;
    const struct {
        std::vector<SegmentEnd> ends;
        std::int64_t weight;
    } cases[] = {
        {{}, 0},
        {{SegmentEnd{3, 3, 3}}, twice * 3},
        // both texts, then the hypothesis alone, then the reference alone
        {{SegmentEnd{1, 3, 2}, SegmentEnd{3, 3, 3}, SegmentEnd{3, 5, 1}}, twice * 2 + once * 3 + once},
        // a match costs nothing in either part
        {{SegmentEnd{2, 2, 0}, SegmentEnd{5, 6, 4}}, twice * 4},
    };
    for (const auto& c : cases) EXPECT_EQ(walk_weight_of(c.ends), c.weight);
}

TEST(CheapestWalk, TextsNoWalkFinishes) {
    // A substitution of typed by untyped characters is refused, and a
    // reference ">" can close only a segment holding a mapped position.
    test::InputOptions untyped;
    untyped.untyped = U"<>x";
    untyped.unmapped = U"<>x";
    EXPECT_TRUE(cheapest_walk(test::make_input("<x>", "", untyped), NO_WALK_WEIGHT).empty());
    // Two empty texts need no segment.
    EXPECT_TRUE(cheapest_walk(test::make_input("", ""), NO_WALK_WEIGHT).empty());
    const AlignmentInput in = test::make_input("<ab>", "<ab>");
    EXPECT_EQ(cheapest_walk(in, NO_WALK_WEIGHT), (std::vector<SegmentEnd>{SegmentEnd{3, 3, 0}}));
    EXPECT_GT(cheapest_walk_bytes(in), 0.0);
}

}  // namespace
}  // namespace sorvik::prepare
