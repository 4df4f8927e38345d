/*
 * Checks the parts that prepare an alignment: two 32-bit indices packed into one 64-bit key, the
 * set that stores such keys, the running counts of mapped positions, and the length checks on an
 * input. make_pair_key supplies the keys that PairKeySet holds, and mapped_prefix_counts builds
 * the table that has_mapped_position queries. The cases lean on -1, empty input and the ends of
 * the 32-bit range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "beam/alignment_input.hpp"
#include "beam/pair_key.hpp"
#include "beam/pair_key_set.hpp"
#include "test/native/beam_test_inputs.hpp"

namespace sorvik {

using beam::AlignmentInput;
using beam::check_alignment_lengths;
using beam::has_mapped_position;
using beam::make_pair_key;
using beam::mapped_prefix_counts;
using beam::PairKey;
using beam::PairKeySet;
namespace {

// Each index fills its own half as an unsigned 32-bit value. For (0, -1) the upper half must stay
// zero: a reference index widened with its sign would fill it with ones and collide with (-1, -1).
TEST(PairKey, PacksHypothesisHighAndReferenceLow) {
    struct Case {
        std::int32_t hyp, ref;
        PairKey key;
    };
    const Case cases[] = {
        {-1, -1, 0xFFFFFFFFFFFFFFFFULL}, {0, -1, 0x00000000FFFFFFFFULL}, {-1, 0, 0xFFFFFFFF00000000ULL},
        {2, 5, 0x0000000200000005ULL},   {5, 2, 0x0000000500000002ULL},  {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make_pair_key(c.hyp, c.ref), c.key) << c.hyp << ", " << c.ref;
    }
}

TEST(PairKeySet, MembershipIncludingZeroAndAllOnes) {
    PairKeySet set;
    // Both keys are asked for while the set is empty, because a table that marks free slots with
    // either value could wrongly find it here.
    EXPECT_FALSE(set.contains(0));
    EXPECT_FALSE(set.contains(make_pair_key(-1, -1)));
    set.insert(make_pair_key(0, 0));
    set.insert(make_pair_key(-1, -1));
    set.insert(make_pair_key(-1, -1));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.contains(0));
    EXPECT_TRUE(set.contains(make_pair_key(-1, -1)));
    // This key shares its upper half with (0, 0) and its lower half with (-1, -1), so matching one
    // half is not enough.
    EXPECT_FALSE(set.contains(make_pair_key(0, -1)));
}

TEST(PairKeySet, GrowsPastItsReservationWithoutLosingMembers) {
    PairKeySet set;
    // Room for 4 keys against 15000 inserted (3000 rows of 5) makes the set grow during the
    // inserts.
    set.reserve(4);
    // A band around the diagonal, like a real backtrace node set.
    for (int h = 0; h < 3000; ++h) {
        for (int r = h - 2; r <= h + 2; ++r) {
            set.insert(make_pair_key(h, r));
        }
    }
    EXPECT_EQ(set.size(), 15000u);
    for (int h = 0; h < 3000; ++h) {
        for (int r = h - 4; r <= h + 4; ++r) {
            EXPECT_EQ(set.contains(make_pair_key(h, r)), r >= h - 2 && r <= h + 2) << h << ", " << r;
        }
    }
    EXPECT_FALSE(set.contains(make_pair_key(-2, -2)));
}

TEST(PairKeySet, DenseBlocksNegativeAndExtremeIndices) {
    PairKeySet set;
    // Every pair of a square that straddles 0, and pairs far apart.
    for (int h = -9; h < 40; ++h) {
        for (int r = -9; r < 40; ++r) {
            // In C++ the remainder of a negative sum is negative or zero, so comparing with 0
            // keeps the same pattern on both sides of the origin: -4 % 3 is -1 and is kept.
            if ((h + r) % 3 != 0) set.insert(make_pair_key(h, r));
        }
    }
    const std::int32_t extremes[] = {INT32_MIN, INT32_MIN + 7, -8, 7, 8, INT32_MAX - 7, INT32_MAX};
    // These keys lie in column INT32_MAX, outside the square scanned below, so sharing rows -8, 7
    // and 8 with it must not change the answers there.
    for (const std::int32_t h : extremes) set.insert(make_pair_key(h, INT32_MAX));
    for (int h = -12; h < 43; ++h) {
        for (int r = -12; r < 43; ++r) {
            const bool inside = h >= -9 && h < 40 && r >= -9 && r < 40 && (h + r) % 3 != 0;
            EXPECT_EQ(set.contains(make_pair_key(h, r)), inside) << h << ", " << r;
        }
    }
    for (const std::int32_t h : extremes) {
        EXPECT_TRUE(set.contains(make_pair_key(h, INT32_MAX))) << h;
        EXPECT_FALSE(set.contains(make_pair_key(h, INT32_MAX - 1))) << h;
        EXPECT_EQ(set.contains(make_pair_key(INT32_MAX, h)), h == INT32_MAX) << h;
    }
}

TEST(MappedPrefix, CountsEntriesOfZeroOrMore) {
    EXPECT_EQ(mapped_prefix_counts({}), (std::vector<std::int32_t>{0}));
    // Entry i counts the mapped positions before i, so the result is one longer than the map; -5
    // is as unmapped as -1.
    EXPECT_EQ(mapped_prefix_counts({-1, 0, 7, -5, -1, 2}), (std::vector<std::int32_t>{0, 0, 1, 2, 2, 2, 3}));
}

// The counts are {0, 0, 1, 1, 2, 2}. For 1 < p <= 2 the entries at 2 and 3 are both 1, so nothing
// is mapped there; for 1 < p <= 3 the entries at 2 and 4 are 1 and 2.
TEST(MappedPrefix, HasMappedPositionBounds) {
    // Positions 1 and 3 are mapped.
    const std::vector<std::int32_t> prefix = mapped_prefix_counts({-1, 0, -1, 4, -1});
    struct Case {
        std::int32_t after, upto;
        bool expected;
    };
    // Bounds may lie outside the text, and empty or reversed ranges give false: for (3, 1) the
    // counts fall from 2 to 1, which must not pass for a mapped position.
    const Case cases[] = {
        {-1, 0, false},  {-1, 1, true},   {0, 1, true},    {1, 2, false},      {1, 3, true},  {3, 4, false},
        {3, 100, false}, {2, 100, true},  {-5, 0, false},  {-5, 1, true},      {1, 1, false}, {3, 1, false},
        {4, 4, false},   {10, 20, false}, {-1, -1, false}, {-100, -50, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has_mapped_position(prefix, c.after, c.upto), c.expected) << c.after << " < p <= " << c.upto;
    }
    EXPECT_FALSE(has_mapped_position(mapped_prefix_counts({}), -1, 5));
    EXPECT_TRUE(has_mapped_position(mapped_prefix_counts({0}), -1, 5));
}

TEST(AlignmentLengths, ChecksRefThenHypThenCharTypes) {
    const std::string ref_message = "Ref length mismatch: expected ref_max_idx = ref.size() - 1";
    const std::string hyp_message = "Hyp length mismatch: expected hyp_max_idx = hyp.size() - 1";
    auto message_of = [](const AlignmentInput& in) -> std::string {
        try {
            check_alignment_lengths(in);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    const AlignmentInput good = test::make_input("<ab>", "<a\xF0\x9F\x98\x80>");
    EXPECT_EQ(good.hyp_max_idx, 3);  // the non-BMP character is one position
    EXPECT_EQ(message_of(good), "");
    EXPECT_EQ(message_of(test::make_input("", "")), "");

    AlignmentInput both = good;
    both.ref_max_idx = 4;
    both.hyp_max_idx = 0;
    EXPECT_EQ(message_of(both), ref_message);
    AlignmentInput hyp_only = good;
    hyp_only.hyp_max_idx = 4;
    // Emptied reference types would be refused too, so this shows that both index checks come
    // before the type checks.
    hyp_only.ref_char_types.clear();
    EXPECT_EQ(message_of(hyp_only), hyp_message);

    AlignmentInput short_ref = good;
    short_ref.ref_char_types.pop_back();
    short_ref.hyp_char_types.clear();
    EXPECT_EQ(message_of(short_ref), "refCharTypes has 3 entries but ref has 4 code points");
    AlignmentInput short_hyp = good;
    short_hyp.hyp_char_types.resize(1);
    short_hyp.ref_char_types.push_back(1);  // longer is fine
    short_hyp.ref_index_map.clear();        // index maps of any length are fine
    EXPECT_EQ(message_of(short_hyp), "hypCharTypes has 1 entries but hyp has 4 code points");
}

}  // namespace
}  // namespace sorvik
