/*
 * Checks how lists of the four operations are hashed and how the fifteen non-empty sets of them
 * map to codes 0 to 14. Expected results are rebuilt here from the rules, by a bytewise hash and
 * by a sorted run over all bit masks, and then compared with what the module's table, index and
 * free functions return. Lists that are not rows of the table must be refused with an exception.
 */
#include "matrix/op_combination.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvik {

using matrix::op_combination_code;
using matrix::op_combination_code_of_mask;
using matrix::op_combination_index;
using matrix::op_combination_table;
using matrix::op_list_hash;
using matrix::op_list_of_mask;
using matrix::OpCombinationIndex;
using matrix::OpCombinationTable;
using matrix::OpList;
using matrix::OpListHash;
using matrix::OpType;
namespace {

// 64-bit FNV-1a of a byte string, written out here so that the module's hash
// is checked against the definition rather than against itself.
std::uint64_t fnv1a(const std::vector<unsigned char>& bytes) {
    // XOR before the multiplication is what makes this FNV-1a; the other order is FNV-1. The
    // product wraps modulo 2^64, and an empty input returns the starting value.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::uint64_t expected_op_list_hash(const OpList& ops) {
    std::uint64_t v = 0;
    for (OpType op : ops) {
        // The value is split into four bytes by shifts, lowest first, so the result does not
        // depend on the byte order of the host. DELETE, with the value 2, becomes 2, 0, 0, 0.
        const auto e = static_cast<std::uint32_t>(op);
        const std::uint64_t h =
            fnv1a({static_cast<unsigned char>(e & 0xFF), static_cast<unsigned char>((e >> 8) & 0xFF),
                   static_cast<unsigned char>((e >> 16) & 0xFF), static_cast<unsigned char>((e >> 24) & 0xFF)});
        // Both shifts read v as it was before this element, which makes the result depend on the
        // order of the list.
        v ^= h + 0x9e3779b9ULL + (v << 6) + (v >> 2);
    }
    return v;
}

// The code order by its rule: singles (code = OpType), then pairs, triples
// and the full set, each group in lexicographic order of its ascending lists.
std::vector<OpList> op_lists_in_code_order() {
    std::vector<OpList> lists;
    // Bit n of the mask stands for operation n, and the inner loop runs upwards, so each list is
    // ascending: mask 6 gives INSERT, DELETE.
    for (unsigned mask = 1; mask < 16; ++mask) {
        OpList ops;
        for (int op = 0; op < 4; ++op) {
            if (mask & (1u << op)) ops.push_back(static_cast<OpType>(op));
        }
        lists.push_back(ops);
    }
    // Mask order alone would put {0, 1} (mask 3) before {2} (mask 4). Sorted by size first, the
    // singles take 0 to 3, the pairs 4 to 9, the triples 10 to 13 and the full set 14.
    std::sort(lists.begin(), lists.end(),
              [](const OpList& a, const OpList& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    return lists;
}

TEST(OpListHash, ReferenceFnvMatchesPublishedValue) {
    // Anchors the test's own FNV-1a: the published 64-bit FNV-1a hash of "a".
    EXPECT_EQ(fnv1a({'a'}), 0xaf63dc4c8601ec8cULL);
}

TEST(OpListHash, FollowsDefinition) {
    EXPECT_EQ(op_list_hash({}), 0u);
    // One element: 0 XOR (H(e) + 0x9e3779b9 + 0 + 0).
    EXPECT_EQ(op_list_hash({OpType::MATCH}), fnv1a({0, 0, 0, 0}) + 0x9e3779b9ULL);
    for (const OpList& ops : op_lists_in_code_order()) {
        EXPECT_EQ(op_list_hash(ops), expected_op_list_hash(ops));
        EXPECT_EQ(OpListHash{}(ops), static_cast<std::size_t>(expected_op_list_hash(ops)));
    }
    // Order matters to the combination.
    EXPECT_NE(op_list_hash({OpType::INSERT, OpType::DELETE}), op_list_hash({OpType::DELETE, OpType::INSERT}));
}

TEST(OpCombinationTable, HoldsTheFifteenRowsInCodeOrder) {
    const auto& rows = op_combination_table().rows();
    const std::vector<OpList> expected = op_lists_in_code_order();
    // Fatal on a mismatch, because the loop below uses the row count to index the expected lists.
    ASSERT_EQ(rows.size(), 15u);
    std::int32_t code = 0;
    for (const auto& [row_code, ops] : rows) {
        EXPECT_EQ(row_code, code);
        EXPECT_EQ(ops, expected[static_cast<std::size_t>(code)]) << "code " << code;
        ++code;
    }
    // Fixed rows check the order without the sorting helper: code 7 follows four singles and the
    // pairs 01, 02 and 03.
    EXPECT_EQ(rows.at(7), (OpList{OpType::INSERT, OpType::DELETE}));
    EXPECT_EQ(rows.at(13), (OpList{OpType::INSERT, OpType::DELETE, OpType::SUBSTITUTE}));
    EXPECT_EQ(rows.at(14), (OpList{OpType::MATCH, OpType::INSERT, OpType::DELETE, OpType::SUBSTITUTE}));
}

TEST(OpCombinationIndex, LooksUpEveryRow) {
    for (const auto& [code, ops] : op_combination_table().rows()) {
        EXPECT_EQ(op_combination_code(ops), code);
        EXPECT_EQ(op_combination_index().code_of(ops), code);
    }
}

TEST(OpCombinationIndex, MaskLookupAgreesWithListLookup) {
    // The index reports an empty mask as -1, while the free function throws for it, as the last
    // test checks.
    EXPECT_EQ(op_combination_index().code_of_mask(0), -1);
    for (unsigned mask = 1; mask < 16; ++mask) {
        // Mask 10, for example, is binary 1010: INSERT and SUBSTITUTE, two operations, code 8.
        const OpList ops = op_list_of_mask(mask);
        EXPECT_TRUE(std::is_sorted(ops.begin(), ops.end()));
        EXPECT_EQ(ops.size(), std::bitset<4>(mask).count());
        EXPECT_EQ(op_combination_index().code_of_mask(mask), op_combination_code(ops)) << "mask " << mask;
        EXPECT_EQ(op_combination_code_of_mask(mask), op_combination_code(ops));
    }
}

TEST(OpCombinationIndex, RejectsListsOutsideTheTable) {
    using Op = OpType;
    const std::vector<OpList> unknown = {
        {},                                        // empty
        {Op::DELETE, Op::MATCH},                   // not ascending
        {Op::SUBSTITUTE, Op::INSERT, Op::DELETE},  // not ascending
        {Op::MATCH, Op::MATCH},                    // repeated
        {Op::MATCH, Op::INSERT, Op::DELETE, Op::SUBSTITUTE, Op::SUBSTITUTE},
        {static_cast<OpType>(4)},  // no such operation
    };
    for (const OpList& ops : unknown) {
        // Caught by hand rather than with EXPECT_THROW so that the message can be compared too.
        try {
            op_combination_code(ops);
            ADD_FAILURE() << "list of " << ops.size() << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid op combination");
        }
    }
    EXPECT_THROW(op_combination_code_of_mask(0), std::runtime_error);
}

}  // namespace
}  // namespace sorvik
