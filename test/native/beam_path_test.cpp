/*
 * Checks the path model step by step: positions, costs, path ids, segment ends and the identity
 * hash. A path starts at (-1, -1), and a step either yields a new path or is refused. Step costs
 * gather in pending_cost while a segment is open; closing it records a SegmentEnd, adds the
 * weighted cost to settled_cost and sets the closed indices. Most tests use walk to reach a
 * position by its step letters and then inspect the path or try one more step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "test/native/beam_test_inputs.hpp"
#include "test/reference/path.hpp"

namespace sorvik {

using beam::AlignmentInput;
using beam::identity_hash;
using beam::normalized_cost;
using beam::projected_cost;
using beam::SegmentEnd;
namespace {

using test::InputOptions;
using test::make_input;

std::vector<SegmentEnd> ends_of(const Path& p) { return p.segment_ends.to_vector(); }

// Applies advance_hyp ('h'), advance_ref ('r') or advance_diagonal ('d') in
// turn; fails the test when a step is refused.
Path walk(const AlignmentInput& in, const Path& from, const std::string& steps) {
    Path p = from;
    for (const char s : steps) {
        std::optional<Path> q = s == 'h' ? advance_hyp(in, p) : s == 'r' ? advance_ref(in, p) : advance_diagonal(in, p);
        if (!q) {
            ADD_FAILURE() << "step " << s << " refused at (" << p.hyp_idx << ", " << p.ref_idx << ")";
            // The failure is not fatal, so the caller goes on with the path as far as it got, and
            // its later expectations may fail as well.
            return p;
        }
        p = std::move(*q);
    }
    return p;
}

TEST(PathIdentity, HashValues) {
    const AlignmentInput in = make_input("", "");
    Path p = start_path();
    // Fixed values pin the hash itself: a changed constant or field order can show here even while
    // equal paths still hash alike.
    EXPECT_EQ(identity_hash(p), 0xebf971b46638e0e3ULL);
    p.hyp_idx = 3;
    p.ref_idx = 2;
    p.closed_hyp_idx = 1;
    p.closed_ref_idx = 0;
    EXPECT_EQ(identity_hash(p), 0xa35f07296de7b083ULL);

    // Costs, segment ends and path_id do not enter; every position field does.
    Path costly = p;
    costly.settled_cost = 7;
    costly.pending_cost = 3;
    costly.path_id = 99;
    costly.segment_ends.push_back(SegmentEnd{1, 0, 3});
    EXPECT_EQ(identity_hash(costly), identity_hash(p));
    // Changes one field at a time, so a field left out of the hash is caught on its own.
    for (std::int32_t Path::*field : {&Path::hyp_idx, &Path::ref_idx, &Path::closed_hyp_idx, &Path::closed_ref_idx}) {
        Path other = p;
        other.*field += 1;
        EXPECT_NE(identity_hash(other), identity_hash(p));
    }
}

TEST(PathExpand, SuccessorsOfTheStartInOrder) {
    const AlignmentInput in = make_input("<a>", "<a>");
    const std::vector<Path> successors = expand(in, start_path());
    ASSERT_EQ(successors.size(), 3u);
    const struct {
        std::int32_t hyp_idx, ref_idx;
        double pending;
        std::uint64_t path_id;
    } expected[] = {{0, -1, 1, 1}, {-1, 0, 1, 2}, {0, 0, 0, 3}};
    // Compared by index, because the order hypothesis, reference, diagonal matters. Each path_id
    // is just the step's digit, as the start contributes 0.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(successors[i].hyp_idx, expected[i].hyp_idx);
        EXPECT_EQ(successors[i].ref_idx, expected[i].ref_idx);
        EXPECT_EQ(successors[i].pending_cost, expected[i].pending);
        EXPECT_EQ(successors[i].path_id, expected[i].path_id);
        EXPECT_TRUE(successors[i].segment_ends.empty());
        EXPECT_EQ(successors[i].closed_hyp_idx, -1);
    }
    // The last successor is the diagonal one: 3 * 146527 + 3 = 439584.
    EXPECT_EQ(expand(in, successors[2]).back().path_id, 439584u);
    EXPECT_TRUE(expand(make_input("", ""), start_path()).empty());
}

TEST(PathExpand, PathIdWrapsModulo64Bits) {
    // Seven diagonal steps: the exact fold exceeds 2^64; path_id keeps it
    // modulo 2^64.
    const AlignmentInput in = make_input("aaaaaaa", "aaaaaaa");
    const Path p = walk(in, start_path(), "ddddddd");
    // The fold passes 2^64 at the fifth step and is still far below 2^128 after the seventh, so
    // this value is exact.
    unsigned __int128 exact = 0;
    for (int i = 0; i < 7; ++i) exact = exact * 146527u + 3u;
    ASSERT_GT(exact, static_cast<unsigned __int128>(UINT64_MAX));
    EXPECT_EQ(p.path_id, static_cast<std::uint64_t>(exact));
}

TEST(PathExpand, OnlyInBoundsSuccessors) {
    const AlignmentInput in = make_input("ab", "a");
    const Path end_of_hyp = walk(in, start_path(), "d");  // (0, 0)
    const std::vector<Path> only_ref = expand(in, end_of_hyp);
    ASSERT_EQ(only_ref.size(), 1u);
    // The remainder is the last digit of the fold and tells which step was taken: 2 for the
    // reference, 1 for the hypothesis.
    EXPECT_EQ(only_ref[0].path_id % 146527u, 2u);
    const AlignmentInput longer_hyp = make_input("a", "ab");
    const Path end_of_ref = walk(longer_hyp, start_path(), "d");
    const std::vector<Path> only_hyp = expand(longer_hyp, end_of_ref);
    ASSERT_EQ(only_hyp.size(), 1u);
    EXPECT_EQ(only_hyp[0].path_id % 146527u, 1u);
    EXPECT_TRUE(expand(in, walk(in, start_path(), "dr")).empty());
}

// The cost of one step from (0, 0) onto position 1 of each text, for every
// row of the step-cost rules: types, code points and backtrace nodes.
TEST(PathExpand, StepCosts) {
    struct Case {
        const char* ref;
        const char* hyp;
        bool from_backtrace_node;
        char step;
        std::optional<double> cost;  // nullopt: refused
    };
    // Inserting or deleting a letter costs 2, a boundary sign 1. Substituting a letter costs 2
    // within a type and 3 across types; a letter against a boundary sign is refused. Letter edits
    // cost one more when the step does not start from a backtrace node.
    const Case cases[] = {
        {"xa", "xb", true, 'h', 2},
        {"xa", "xb", false, 'h', 3},
        {"xa", "x>", false, 'h', 1},
        {"xa", "xb", true, 'r', 2},
        {"xa", "xb", false, 'r', 3},
        {"x<", "xb", false, 'r', 1},
        {"xa", "xa", false, 'd', 0},
        {"x<", "x<", false, 'd', 0},
        {"xa", "xb", true, 'd', 2},
        {"xa", "xb", false, 'd', 3},
        {"xa", "xc", true, 'd', 3},
        {"xa", "xc", false, 'd', 4},
        {"xa", "x<", true, 'd', std::nullopt},
        {"x<", "xb", true, 'd', std::nullopt},
    };
    for (const Case& c : cases) {
        InputOptions o;
        o.every_position_backtrace_node = false;
        // The node that counts is the position stepped from, (0, 0), not the one reached.
        if (c.from_backtrace_node) o.backtrace_nodes = {{0, 0}};
        o.second_type = U"c";
        const AlignmentInput in = make_input(c.ref, c.hyp, o);
        // Matching x costs 0, so the pending cost after the next step is that step's cost alone.
        const Path from = walk(in, start_path(), "d");
        const std::optional<Path> q = c.step == 'h'   ? advance_hyp(in, from)
                                      : c.step == 'r' ? advance_ref(in, from)
                                                      : advance_diagonal(in, from);
        SCOPED_TRACE(std::string(c.ref) + " / " + c.hyp + " step " + c.step);
        // Must stop on a mismatch, since both optionals are dereferenced below.
        ASSERT_EQ(q.has_value(), c.cost.has_value());
        if (q) {
            EXPECT_EQ(q->pending_cost, *c.cost);
            EXPECT_FALSE(q->at_unambiguous_match);
        }
    }
}

TEST(PathSegments, WorkedChainOfAnInsertedWord) {
    const AlignmentInput in = make_input("<ab>", "<ab><cd>");
    const Path matched = walk(in, start_path(), "dddd");
    EXPECT_EQ(matched.hyp_idx, 3);
    EXPECT_EQ(matched.ref_idx, 3);
    EXPECT_EQ(ends_of(matched), (std::vector<SegmentEnd>{{3, 3, 0}}));

    Path p = matched;
    const double added[] = {1, 2, 2, 1};
    // Only the first three steps can be read off pending_cost. The fourth closes the segment and
    // resets it to 0, so its 1 shows only in the segment's total: 1 + 2 + 2 + 1 = 6.
    for (int i = 0; i < 3; ++i) {
        const double before = p.pending_cost;
        p = walk(in, p, "h");
        EXPECT_EQ(p.pending_cost - before, added[i]);
        EXPECT_EQ(p.segment_ends.size(), 1u);
    }
    p = walk(in, p, "h");
    EXPECT_EQ(ends_of(p), (std::vector<SegmentEnd>{{3, 3, 0}, {7, 3, 6}}));
    EXPECT_EQ(p.settled_cost, 6);  // an insertion segment weighs once
    EXPECT_EQ(p.pending_cost, 0);
    EXPECT_EQ(p.closed_hyp_idx, 7);
    EXPECT_EQ(p.closed_ref_idx, 3);
    EXPECT_EQ(ends_of(matched), (std::vector<SegmentEnd>{{3, 3, 0}}));  // the parent is unchanged
}

TEST(PathSegments, CloseAfterBothMovedWeighsTwice) {
    const AlignmentInput in = make_input("<ab>", "<xb>");
    const Path before_close = walk(in, start_path(), "ddd");
    EXPECT_EQ(before_close.pending_cost, 2);
    // The open segment is counted as if it closed now: both texts moved, so 2 * 2 = 4, which is
    // what settled_cost holds after the real close.
    EXPECT_EQ(projected_cost(before_close), 4);
    // The divisor is the characters consumed in both texts plus one: 3 + 3 + 1 = 7.
    EXPECT_EQ(normalized_cost(before_close), 4.0 / 7.0);
    const Path p = walk(in, before_close, "d");
    EXPECT_EQ(ends_of(p), (std::vector<SegmentEnd>{{3, 3, 2}}));
    EXPECT_EQ(p.settled_cost, 4);
    EXPECT_EQ(projected_cost(p), 4);
}

TEST(PathSegments, DeletionSegmentKeepsTheHypothesisIndexAndWeighsOnce) {
    const AlignmentInput in = make_input("<ab><cd>", "<ab>");
    const Path p = walk(in, start_path(), "ddddrrrr");
    // The four reference steps add 1 + 2 + 2 + 1, and the end keeps hypothesis index 3 from the
    // previous close.
    EXPECT_EQ(ends_of(p), (std::vector<SegmentEnd>{{3, 3, 0}, {3, 7, 6}}));
    EXPECT_EQ(p.settled_cost, 6);
}

TEST(PathSegments, ReferenceOpenClosesTheInsertionBeforeItsCost) {
    // The hypothesis "<c" has been inserted (1 + 2) when the reference "<"
    // is consumed: that closes the insertion at the parent's position, and
    // only then is the step's own cost added (1 for a deletion of "<", 0 for
    // the matching diagonal).
    struct Case {
        const char* hyp;
        char step;
        double pending_after;
    };
    for (const Case& c : {Case{"<c><a>", 'r', 1}, Case{"<c<a>", 'd', 0}}) {
        const AlignmentInput in = make_input("<a>", c.hyp);
        const Path q = walk(in, walk(in, start_path(), "hh"), std::string(1, c.step));
        // The end is the parent's (1, -1), not the (1, 0) or (2, 0) that the step reaches. The
        // reference had not moved by then, so the 3 settles unweighted.
        EXPECT_EQ(ends_of(q), (std::vector<SegmentEnd>{{1, -1, 3}})) << c.hyp;
        EXPECT_EQ(q.settled_cost, 3) << c.hyp;
        EXPECT_EQ(q.pending_cost, c.pending_after) << c.hyp;
    }
}

// A close needs a mapped position in the reference segment, and one in the hypothesis segment too
// if the hypothesis moved. When that fails, the whole step is refused, whether the reference ">"
// is matched or deleted.
TEST(PathSegments, RefusedCloses) {
    InputOptions unmapped_letters;
    unmapped_letters.unmapped = U"<>a";
    // Nothing mapped in the reference segment: ">" cannot be reached.
    const AlignmentInput no_ref = make_input("<a>", "<a>", unmapped_letters);
    const Path at_a = walk(no_ref, start_path(), "dd");
    EXPECT_FALSE(advance_diagonal(no_ref, at_a));
    EXPECT_FALSE(advance_ref(no_ref, at_a));
    // The hypothesis moved, but only over unmapped positions.
    InputOptions unmapped_x;
    unmapped_x.unmapped = U"<>x";
    const AlignmentInput only_unmapped = make_input("<a>", "<x>", unmapped_x);
    const Path after_sub = walk(only_unmapped, start_path(), "dd");
    EXPECT_FALSE(advance_diagonal(only_unmapped, after_sub));
    EXPECT_FALSE(advance_ref(only_unmapped, after_sub));
    // A hypothesis ">" after the reference moved closes nothing.
    const AlignmentInput in = make_input("<a>", "<a>");
    const Path ins = walk(in, start_path(), "ddh");
    EXPECT_TRUE(ins.segment_ends.empty());
    EXPECT_EQ(ins.pending_cost, 1);
}

TEST(PathSegments, UnambiguousMatchFlag) {
    InputOptions o;
    // (-1, 2) and (3, 2) are listed although the flag must stay false there: being at a listed
    // position is not enough without a zero-cost close.
    o.unambiguous_matches = {{2, 2}, {-1, 2}, {3, 2}};
    const AlignmentInput in = make_input("<a>", "<a>>", o);
    const Path zero = walk(in, start_path(), "ddd");
    EXPECT_TRUE(zero.at_unambiguous_match);
    EXPECT_FALSE(walk(in, zero, "h").at_unambiguous_match);  // every successor starts false

    const AlignmentInput costly_in = make_input("<a>", "<b>", o);
    EXPECT_FALSE(walk(costly_in, start_path(), "ddd").at_unambiguous_match);  // pending 2, not 0

    InputOptions not_listed;
    const AlignmentInput plain = make_input("<a>", "<a>", not_listed);
    EXPECT_FALSE(walk(plain, start_path(), "ddd").at_unambiguous_match);

    // The position is listed, but the segment costs 1 + 2 + 1 = 4, so the flag stays false.
    const Path deletion = walk(in, start_path(), "rrr");  // a deletion segment at (-1, 2)
    EXPECT_EQ(ends_of(deletion), (std::vector<SegmentEnd>{{-1, 2, 4}}));
    EXPECT_FALSE(deletion.at_unambiguous_match);
}

}  // namespace
}  // namespace sorvik
