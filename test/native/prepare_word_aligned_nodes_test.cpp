#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "prepare/word_aligned_nodes.hpp"

namespace sorvik::prepare {
namespace {

using Cells = std::vector<std::pair<std::int32_t, std::int32_t>>;

Cells sorted_cells(const std::vector<std::int32_t>& flat) {
    Cells cells;
    for (std::size_t k = 0; k + 1 < flat.size(); k += 2) cells.emplace_back(flat[k], flat[k + 1]);
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST(WordAlignedNodes, FollowTheWordAlignmentWorkedByHand) {
    struct Case {
        const char32_t* ref;
        const char32_t* hyp;
        Cells nodes;
    };
    const Case cases[] = {
        // one substituted pair: its diagonal and the two ends
        {U"<a>", U"<b>", {{-1, -1}, {0, 0}, {1, 1}, {2, 2}}},
        // "a" matched, then "<b>" deleted with the hypothesis at its end
        {U"<a><b>", U"<a>", {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        // the band across "<seventy>" against "<7>": |h/8 - r/2| <= 3/20 + 1/4
        {U"<7>",
         U"<seventy>",
         {{-1, -1}, {0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2}}},
        // an inserted word: the hypothesis inside it, the reference between words
        {U"", U"<ab>", {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
        {U"", U"", {{-1, -1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted_cells(find_word_aligned_nodes(c.ref, c.hyp)), c.nodes)
            << std::u32string(c.ref).size() << " / " << std::u32string(c.hyp).size();
    }
}

TEST(WordAlignedNodes, CuttingAWordAcrossAnotherStepsOffTheNodes) {
    // "<thirty>" against "<30>": the reference at its ">" with the
    // hypothesis inside its word (a cut whose rest is inserted) is no node,
    // nor the hypothesis inside its word against the reference's "<"
    // far from the line.
    const Cells nodes = sorted_cells(find_word_aligned_nodes(U"<30>", U"<thirty>"));
    for (std::int32_t h = 0; h < 7; ++h) {
        EXPECT_FALSE(std::binary_search(nodes.begin(), nodes.end(), std::make_pair(h, 3))) << h;
    }
    EXPECT_FALSE(std::binary_search(nodes.begin(), nodes.end(), std::make_pair(5, 0)));
    EXPECT_TRUE(std::binary_search(nodes.begin(), nodes.end(), std::make_pair(7, 3)));
}

TEST(WordAlignedNodes, TextsThatAreNoDelimitedWordsLieBetweenWords) {
    // an unclosed "<" and a lone ">" are positions between words
    const Cells nodes = sorted_cells(find_word_aligned_nodes(U"<ab", U">"));
    const Cells all = {{-1, -1}, {-1, 0}, {-1, 1}, {-1, 2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}};
    EXPECT_EQ(nodes, all);
}

}  // namespace
}  // namespace sorvik::prepare
