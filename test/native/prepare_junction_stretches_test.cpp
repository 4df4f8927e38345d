#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "prepare/junction_stretches.hpp"
#include "prepare/piecewise_alignment.hpp"
#include "test/native/prepare_test_texts.hpp"

namespace sorvik::prepare {

using beam::SegmentEnd;
namespace {

TEST(JunctionStretches, WalkCostWeighsSegmentsOfBothTextsTwice) {
    struct Case {
        std::vector<SegmentEnd> rows;
        double want;
    };
    const Case cases[] = {
        {{}, 0},
        {{{2, 2, 1}}, 2},                        // both texts
        {{{2, -1, 3}}, 3},                       // the hypothesis alone
        {{{-1, 2, 3}}, 3},                       // the reference alone
        {{{2, 2, 1}, {5, 2, 2}, {5, 6, 4}}, 8},  // both, hypothesis, reference
        {{{2, 2, 0}, {5, 5, 1}, {8, 8, 0}}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(walk_cost(c.rows, 0, c.rows.size(), -1, -1), c.want);
    // from a point inside the walk: the segment after it as it stands there
    const std::vector<SegmentEnd> rows = {{2, 2, 1}, {5, 2, 2}, {5, 6, 4}};
    EXPECT_EQ(walk_cost(rows, 1, 3, 2, 2), 6);
    EXPECT_EQ(walk_cost(rows, 2, 3, 5, 2), 4);
}

// Two searched pieces "<a><b>" | "<c><d>" against "<a><x>" | "<c><d>",
// joined with the substitution of b by x at cost 1, searched again (by a
// stand-in that records what it was asked) around the cut at (5, 5).
struct Mending {
    std::u32string ref = U"<a><b><c><d>";
    std::u32string hyp = U"<a><x><c><d>";
    std::vector<PieceSpan> pieces = {{0, 6, 0, 6, false}, {6, 12, 6, 12, false}};
    std::vector<SegmentEnd> rows = {{2, 2, 0}, {5, 5, 1}, {8, 8, 0}, {11, 11, 0}};
    std::vector<PieceSpan> asked;

    void mend(const std::vector<SegmentEnd>& answer, std::int32_t reach = 3, std::size_t window = 64) {
        mend_junctions(rows, pieces, ref, hyp, reach, window, [&](const PieceSpan& span) {
            asked.push_back(span);
            return answer;
        });
    }
};

TEST(JunctionStretches, KeepsTheStretchsWalkOnlyWhereItIsCheaper) {
    const std::vector<SegmentEnd> joined = Mending().rows;
    struct Case {
        const char* name;
        std::vector<SegmentEnd> answer;  // at positions of the stretch
        std::vector<SegmentEnd> want;
    };
    const Case cases[] = {
        {"cheaper", {{5, 5, 0}}, {{2, 2, 0}, {8, 8, 0}, {11, 11, 0}}},
        {"cheaper in two segments", {{2, -1, 0}, {5, 5, 0}}, {{2, 2, 0}, {5, 2, 0}, {8, 8, 0}, {11, 11, 0}}},
        {"as dear", {{2, 2, 1}, {5, 5, 0}}, joined},
        {"dearer", {{2, 2, 2}, {5, 5, 0}}, joined},
        {"no walk", {}, joined},
        {"ends short of the stretch", {{4, 5, 0}}, joined},
    };
    for (const Case& c : cases) {
        Mending mending;
        mending.mend(c.answer);
        EXPECT_EQ(mending.rows, c.want) << c.name;
        // from the word end 3 characters before the cut to the one 3 after
        ASSERT_EQ(mending.asked.size(), 1U) << c.name;
        EXPECT_EQ(mending.asked[0], (PieceSpan{3, 9, 3, 9, false})) << c.name;
    }
}

TEST(JunctionStretches, SearchesNoStretchThatCannotImproveOrDoesNotFit) {
    struct Case {
        const char* name;
        std::int32_t reach;
        std::size_t window;
        double cut_cost;
        std::vector<PieceSpan> want;
    };
    const Case cases[] = {
        {"walked at no cost", 3, 64, 0, {}},
        {"a matrix beyond the window and four reaches", 1, 6, 1, {}},
        {"a reach beyond both texts' ends", 50, 64, 1, {{0, 12, 0, 12, false}}},
        {"a reach within the words next to the cut", 1, 64, 1, {{3, 9, 3, 9, false}}},
    };
    for (const Case& c : cases) {
        Mending mending;
        mending.rows[1].cost = c.cut_cost;
        const std::vector<SegmentEnd> joined = mending.rows;
        mending.mend({{2, 2, 9}, {5, 5, 9}}, c.reach, c.window);
        EXPECT_EQ(mending.asked, c.want) << c.name;
        EXPECT_EQ(mending.rows, joined) << c.name;
    }
}

DelimitedText delimited(const std::u32string& text) {
    DelimitedText side;
    side.text = text;
    std::int32_t mapped = 0;
    for (const char32_t c : text) {
        const bool mark = c == U'<' || c == U'>';
        side.char_types.push_back(mark ? 1 : 0);
        side.index_map.push_back(mark ? -1 : mapped++);
    }
    return side;
}

// Mended or not, the walk covers both texts to their ends; mended, it never
// costs more than the pieces joined as they were searched.
TEST(JunctionStretches, MendedWalksCostNoMoreThanTheJoinedPieces) {
    std::mt19937 random(22);
    int cheaper = 0;
    for (int round = 0; round < 12; ++round) {
        const auto [ref_text, hyp_text] = errorful_texts(random, 120 + 20 * round, 2);
        const DelimitedText ref = delimited(ref_text);
        const DelimitedText hyp = delimited(hyp_text);
        PieceOptions options;
        options.window_length = 64;
        options.junction_reach = 0;
        const std::vector<SegmentEnd> joined = align_in_pieces(ref, hyp, 20, options);
        options.junction_reach = 24;
        const std::vector<SegmentEnd> mended = align_in_pieces(ref, hyp, 20, options);
        for (const std::vector<SegmentEnd>* walk : {&joined, &mended}) {
            ASSERT_FALSE(walk->empty());
            EXPECT_EQ(walk->back().ref_idx + 1, static_cast<std::int32_t>(ref_text.size()));
            EXPECT_EQ(walk->back().hyp_idx + 1, static_cast<std::int32_t>(hyp_text.size()));
            for (std::size_t k = 1; k < walk->size(); ++k) {
                EXPECT_LE((*walk)[k - 1].ref_idx, (*walk)[k].ref_idx);
                EXPECT_LE((*walk)[k - 1].hyp_idx, (*walk)[k].hyp_idx);
            }
        }
        const double before = walk_cost(joined, 0, joined.size(), -1, -1);
        const double after = walk_cost(mended, 0, mended.size(), -1, -1);
        EXPECT_LE(after, before) << "round " << round;
        if (after < before) ++cheaper;
    }
    // the rounds hold cuts that a stretch searched again improves
    EXPECT_GT(cheaper, 0);
}

}  // namespace
}  // namespace sorvik::prepare
