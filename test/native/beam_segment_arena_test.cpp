// Histories in the search's arena: shared prefixes, and compaction that keeps
// exactly what the kept paths reach.

#include <gtest/gtest.h>

#include <vector>

#include "beam/segment_arena.hpp"

namespace sorvik {

using beam::SegmentArena;
using beam::SegmentEnd;
namespace {

using Ends = std::vector<SegmentEnd>;

TEST(SegmentArena, CompactionKeepsEveryReachableHistoryAndDropsTheRest) {
    SegmentArena arena;
    using Index = SegmentArena::Index;
    const Index a = arena.push({0, 0, 1}, SegmentArena::EMPTY);
    const Index dead = arena.push({1, 0, 9}, a);
    const Index b = arena.push({1, 1, 2}, a);
    arena.push({2, 2, 9}, dead);
    const Index c = arena.push({2, 1, 3}, b);
    Index b_root = b;
    Index c_root = c;
    Index empty_root = SegmentArena::EMPTY;
    arena.compact([&](auto&& visit) {
        visit(c_root);
        visit(b_root);
        visit(empty_root);
    });
    EXPECT_EQ(arena.size(), 3u);  // a, b and c
    EXPECT_EQ(empty_root, SegmentArena::EMPTY);
    EXPECT_EQ(arena.to_vector(b_root), (Ends{{0, 0, 1}, {1, 1, 2}}));
    EXPECT_EQ(arena.to_vector(c_root), (Ends{{0, 0, 1}, {1, 1, 2}, {2, 1, 3}}));
    // Appending after a compaction shares the renumbered prefix.
    const Index d = arena.push({3, 3, 4}, b_root);
    EXPECT_EQ(arena.to_vector(d), (Ends{{0, 0, 1}, {1, 1, 2}, {3, 3, 4}}));
    EXPECT_EQ(arena.to_vector(SegmentArena::EMPTY), Ends{});
}

}  // namespace
}  // namespace sorvik
