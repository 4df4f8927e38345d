// The tables of admitted costs: lookups through a probe, growth, clearing,
// stamps, and the two generations that replace forgetting entry by entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "beam/admitted_costs.hpp"
#include "beam/identity_table.hpp"

namespace sorvik {

using beam::AdmittedCosts;
using beam::IdentityTable;
namespace {

using Slot = IdentityTable::Slot;

// Keys whose high bits (the home slot) are equal, so that they probe one run.
constexpr std::uint64_t colliding(std::uint64_t low) { return (std::uint64_t{0xAB} << 56) | low; }

// Writes `key` as the search does: into the free slot that find() gave.
void put(IdentityTable& table, std::uint32_t stamp, std::uint64_t key, std::int64_t cost) {
    table.reserve(1);
    bool found = true;
    Slot* slot = table.probe().find(key, found);
    ASSERT_FALSE(found) << key;
    *slot = Slot{key, cost, stamp, 0};
    table.added(1, 0);
}

TEST(IdentityTable, FindsItsEntriesAcrossCollisionsAndGrowth) {
    IdentityTable table(4);
    table.next_iteration();
    std::vector<std::uint64_t> keys;
    for (std::uint64_t i = 1; i <= 6; ++i) keys.push_back(colliding(i));  // one run of six
    for (std::uint64_t i = 1; i <= 200; ++i) keys.push_back(i * 0x9E3779B97F4A7C15ULL);
    for (std::size_t i = 0; i < keys.size(); ++i) put(table, table.stamp(), keys[i], static_cast<std::int64_t>(i));
    EXPECT_EQ(table.size(), keys.size());
    EXPECT_GE(table.slot_count(), 2 * keys.size());  // at most half full
    const IdentityTable::Probe probe = table.probe();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool found = false;
        const Slot* slot = probe.find(keys[i], found);
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(slot->cost, static_cast<std::int64_t>(i));
        ASSERT_NE(probe.find_existing(keys[i]), nullptr);
        EXPECT_EQ(probe.find_existing(keys[i])->cost, static_cast<std::int64_t>(i));
    }
    bool found = true;
    probe.find(colliding(7), found);
    EXPECT_FALSE(found);
    EXPECT_EQ(probe.find_existing(colliding(7)), nullptr);
}

TEST(IdentityTable, ClearForgetsEverythingAndStampsTellTheIteration) {
    IdentityTable table(16);
    table.next_iteration();
    const std::uint32_t first = table.stamp();
    put(table, first, colliding(1), 5);
    table.next_iteration();
    EXPECT_GT(table.stamp(), first);
    bool found = false;
    const Slot* slot = table.probe().find(colliding(1), found);
    ASSERT_TRUE(found);
    EXPECT_NE(slot->stamp, table.stamp());  // admitted earlier, held by no child now
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    table.next_iteration();
    table.probe().find(colliding(1), found);
    EXPECT_FALSE(found);
    put(table, table.stamp(), colliding(1), 9);  // the freed slot is taken again
    EXPECT_EQ(table.probe().find_existing(colliding(1))->cost, 9);
}

TEST(IdentityTable, ReleasedSlotsMakeAnEmptyTableOfTheSameOrFewerEntries) {
    // What a table leaves (its last stamp among them: near the end of the
    // 32-bit stamps, so that the reused table's renumbering is crossed too)
    // is, to the next table made of it, empty; a spare too small for the
    // next table is left alone and the table makes its own slots.
    struct Case {
        std::uint32_t stamp_before;  // the stamp the first table is moved to
        std::size_t next_count;      // entries the next table makes room for
        bool reused;
    };
    const Case cases[] = {{0, 16, true}, {0, 4, true}, {UINT32_MAX - 3, 16, true}, {0, 200, false}};
    for (const Case& c : cases) {
        IdentityTable::Storage spare{std::vector<Slot>(32, Slot{0, 0, 0, 0}), c.stamp_before};
        {
            IdentityTable moved(16, spare);
            ASSERT_TRUE(spare.slots.empty());
            moved.next_iteration();
            for (std::uint64_t k = 1; k <= 5; ++k) put(moved, moved.stamp(), colliding(k), 7);
            moved.next_iteration();
            // Released in the iteration that wrote some of its slots.
            for (std::uint64_t k = 6; k <= 10; ++k) put(moved, moved.stamp(), colliding(k), 7);
            spare = moved.release();
            EXPECT_EQ(moved.size(), 0u);
        }
        const std::size_t spare_slots = spare.slots.size();
        ASSERT_EQ(spare_slots, 32u);
        IdentityTable next(c.next_count, spare);
        EXPECT_EQ(spare.slots.empty(), c.reused) << c.stamp_before << " " << c.next_count;
        EXPECT_EQ(next.slot_count() == spare_slots, c.reused);
        EXPECT_EQ(next.size(), 0u);
        // Through enough iterations to renumber the stamps when they were high.
        for (int i = 0; i < 6; ++i) {
            next.next_iteration();
            for (std::uint64_t k = 1; k <= 10; ++k) {
                ASSERT_EQ(next.probe().find_existing(colliding(k)), nullptr) << k << " at " << i;
            }
        }
        put(next, next.stamp(), colliding(3), 11);
        next.next_iteration();
        ASSERT_NE(next.probe().find_existing(colliding(3)), nullptr);
        EXPECT_EQ(next.probe().find_existing(colliding(3))->cost, 11);
        EXPECT_EQ(next.probe().find_existing(colliding(1)), nullptr);
    }
}

TEST(AdmittedCosts, TheOldGenerationGoesOnlyWhenNoPathCanMeetIt) {
    AdmittedCosts costs(16, 2);
    costs.next_iteration();
    // Three entries of index sums up to 10 in the young generation.
    for (std::uint64_t k = 1; k <= 3; ++k) put(costs.young(), costs.stamp(), k, 100);
    costs.young().added(0, 10);
    costs.forget_unreachable(5);  // more than two entries, nothing old: they become the old generation
    EXPECT_EQ(costs.old_max_index_sum(), 10);
    EXPECT_EQ(costs.young().size(), 0u);
    ASSERT_NE(costs.old().probe().find_existing(2), nullptr);

    costs.next_iteration();
    for (std::uint64_t k = 4; k <= 6; ++k) put(costs.young(), costs.stamp(), k, 100);
    costs.young().added(0, 14);
    // Paths at index sum 9 can still have children of sum 10: the old one stays.
    costs.forget_unreachable(9);
    EXPECT_EQ(costs.old_max_index_sum(), 10);
    EXPECT_NE(costs.old().probe().find_existing(2), nullptr);
    EXPECT_EQ(costs.size(), 6u);
    // From sum 10 on no child can meet it: it is dropped, the young one is old.
    costs.forget_unreachable(10);
    EXPECT_EQ(costs.old_max_index_sum(), 14);
    EXPECT_EQ(costs.old().probe().find_existing(2), nullptr);
    EXPECT_NE(costs.old().probe().find_existing(5), nullptr);
    EXPECT_EQ(costs.young().size(), 0u);

    // A commit forgets both.
    costs.clear();
    EXPECT_EQ(costs.size(), 0u);
    EXPECT_EQ(costs.old().probe().find_existing(5), nullptr);
}

}  // namespace
}  // namespace sorvik
