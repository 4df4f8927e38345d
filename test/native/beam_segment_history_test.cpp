/*
 * Checks SegmentHistory as a value type whose copies may share nodes: extending, reassigning or
 * releasing one copy must not change what another reads. The second test builds a chain of two
 * million nodes and releases it through its last owner.
 */
#include <gtest/gtest.h>

#include <vector>

#include "test/reference/segment_history.hpp"

namespace sorvik {

using beam::SegmentEnd;
namespace {

using Ends = std::vector<SegmentEnd>;

TEST(SegmentHistory, CopiesAreIndependentValues) {
    SegmentHistory parent;
    parent.push_back({0, 0, 1});
    SegmentHistory left = parent;
    SegmentHistory right = parent;
    left.push_back({1, 1, 2});
    right.push_back({2, 1, 3});
    right.push_back({3, 3, 0});
    EXPECT_EQ(parent.to_vector(), (Ends{{0, 0, 1}}));
    EXPECT_EQ(left.to_vector(), (Ends{{0, 0, 1}, {1, 1, 2}}));
    EXPECT_EQ(right.to_vector(), (Ends{{0, 0, 1}, {2, 1, 3}, {3, 3, 0}}));
    EXPECT_EQ(right.size(), 3u);
    EXPECT_EQ(right.back(), (SegmentEnd{3, 3, 0}));

    // Releasing the parent and reassigning a child keep the shared tail.
    parent = SegmentHistory();
    left = right;
    // left now equals right, so this push checks that a copy made by assignment also stays at
    // three entries while its source grows to four.
    right.push_back({4, 4, 4});
    EXPECT_TRUE(parent.empty());
    EXPECT_EQ(left.to_vector(), (Ends{{0, 0, 1}, {2, 1, 3}, {3, 3, 0}}));
    SegmentHistory moved = std::move(right);
    EXPECT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved.to_vector().back(), (SegmentEnd{4, 4, 4}));
}

TEST(SegmentHistory, ReleasingAVeryLongHistoryDoesNotRecurse) {
    // Far more nodes than a recursive release could unwind on the stack.
    constexpr int LENGTH = 2'000'000;
    SegmentHistory history;
    for (int i = 0; i < LENGTH; ++i) {
        history.push_back({i, i, 0});
    }
    SegmentHistory shared = history;
    shared.push_back({LENGTH, LENGTH, 1});
    history = SegmentHistory();  // the tail lives on in `shared`
    EXPECT_EQ(shared.size(), static_cast<std::size_t>(LENGTH) + 1);
    EXPECT_EQ(shared.to_vector()[LENGTH / 2], (SegmentEnd{LENGTH / 2, LENGTH / 2, 0}));
    // No other history holds the chain now, so this assignment releases all 2,000,001 nodes at
    // once, the case where one nested call per node would exhaust the stack.
    shared = SegmentHistory();
    EXPECT_TRUE(shared.empty());
}

}  // namespace
}  // namespace sorvik
