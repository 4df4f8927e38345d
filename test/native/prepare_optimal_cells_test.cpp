#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "prepare/optimal_cells.hpp"

namespace sorvik::prepare {
namespace {

// A reference built from the full matrix: the optimal cells by walking the
// optimal moves back from [n][m], the cells on every optimal path by counting
// optimal paths through each cell (modulo the prime 2^61 - 1) against the number of all of
// them. Nothing is shared with the level argument of the code under test.
OptimalCells naive_optimal_cells(const std::u32string& ref, const std::u32string& hyp) {
    const std::size_t m = ref.size();
    const std::size_t n = hyp.size();
    const auto cost = [](char32_t h, char32_t r) {
        if (h == r) return 0;
        const bool mark = h == U'<' || h == U'>' || r == U'<' || r == U'>';
        return mark ? 3 : 2;
    };
    std::vector<std::vector<int>> f(n + 1, std::vector<int>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (i == 0 || j == 0) {
                f[i][j] = static_cast<int>(i + j);
                continue;
            }
            f[i][j] = std::min({f[i - 1][j] + 1, f[i][j - 1] + 1, f[i - 1][j - 1] + cost(hyp[i - 1], ref[j - 1])});
        }
    }
    // Optimal moves into [i][j]: up, left, diagonal.
    const auto up = [&](std::size_t i, std::size_t j) { return i > 0 && f[i - 1][j] + 1 == f[i][j]; };
    const auto left = [&](std::size_t i, std::size_t j) { return j > 0 && f[i][j - 1] + 1 == f[i][j]; };
    const auto diagonal = [&](std::size_t i, std::size_t j) {
        return i > 0 && j > 0 && f[i - 1][j - 1] + cost(hyp[i - 1], ref[j - 1]) == f[i][j];
    };
    constexpr std::uint64_t PRIME = (std::uint64_t{1} << 61) - 1;
    const auto add = [](std::uint64_t& x, std::uint64_t y) { x = (x + y) % PRIME; };
    const auto times = [](std::uint64_t x, std::uint64_t y) {
        return static_cast<std::uint64_t>(static_cast<unsigned __int128>(x) * y % PRIME);
    };
    std::vector<std::vector<std::uint64_t>> from_start(n + 1, std::vector<std::uint64_t>(m + 1, 0));
    from_start[0][0] = 1;
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (up(i, j)) add(from_start[i][j], from_start[i - 1][j]);
            if (left(i, j)) add(from_start[i][j], from_start[i][j - 1]);
            if (diagonal(i, j)) add(from_start[i][j], from_start[i - 1][j - 1]);
        }
    }
    std::vector<std::vector<std::uint64_t>> to_end(n + 1, std::vector<std::uint64_t>(m + 1, 0));
    std::vector<std::vector<bool>> marked(n + 1, std::vector<bool>(m + 1, false));
    to_end[n][m] = 1;
    marked[n][m] = true;
    for (std::size_t i = n + 1; i-- > 0;) {
        for (std::size_t j = m + 1; j-- > 0;) {
            if (!marked[i][j]) continue;
            if (up(i, j)) {
                marked[i - 1][j] = true;
                add(to_end[i - 1][j], to_end[i][j]);
            }
            if (left(i, j)) {
                marked[i][j - 1] = true;
                add(to_end[i][j - 1], to_end[i][j]);
            }
            if (diagonal(i, j)) {
                marked[i - 1][j - 1] = true;
                add(to_end[i - 1][j - 1], to_end[i][j]);
            }
        }
    }
    OptimalCells result;
    result.total_cost = f[n][m];
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (!marked[i][j]) continue;
            const auto h = static_cast<std::int32_t>(i) - 1;
            const auto r = static_cast<std::int32_t>(j) - 1;
            result.backtrace_nodes.insert(result.backtrace_nodes.end(), {h, r});
            const bool on_every = times(from_start[i][j], to_end[i][j]) == from_start[n][m];
            const bool match_alone = diagonal(i, j) && !up(i, j) && !left(i, j);
            if (on_every && match_alone && hyp[i - 1] == U'>' && ref[j - 1] == U'>') {
                result.unambiguous_matches.insert(result.unambiguous_matches.end(), {h, r});
            }
        }
    }
    return result;
}

// Delimited texts of a few short words over a tiny alphabet, so that ties
// and branching optimal paths are common.
std::u32string random_delimited(std::mt19937& random) {
    std::u32string text;
    const std::u32string letters = U"ab\uFDD0";
    for (int words = static_cast<int>(random() % 7); words > 0; --words) {
        text += U'<';
        for (int length = 1 + static_cast<int>(random() % 3); length > 0; --length) {
            text += letters[random() % (random() % 8 == 0 ? 3 : 2)];
        }
        text += U'>';
    }
    return text;
}

void expect_same(const OptimalCells& got, const OptimalCells& want, const std::string& what) {
    EXPECT_EQ(got.total_cost, want.total_cost) << what;
    EXPECT_EQ(got.backtrace_nodes, want.backtrace_nodes) << what;
    EXPECT_EQ(got.unambiguous_matches, want.unambiguous_matches) << what;
}

TEST(OptimalCells, AgreesWithTheFullMatrixForEveryBlockHeight) {
    std::mt19937 random(20240611);
    int with_matches = 0;
    for (int round = 0; round < 400; ++round) {
        const std::u32string ref = random_delimited(random);
        const std::u32string hyp = random_delimited(random);
        const OptimalCells want = naive_optimal_cells(ref, hyp);
        with_matches += want.unambiguous_matches.empty() ? 0 : 1;
        expect_same(find_optimal_cells(ref, hyp), want, "chosen height, round " + std::to_string(round));
        // 1 row per block, blocks that divide n + 1 and blocks that do not
        for (std::size_t height : {1, 2, 3, 5}) {
            expect_same(find_optimal_cells_in_blocks(ref, hyp, height), want,
                        "height " + std::to_string(height) + ", round " + std::to_string(round));
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(with_matches, 100);
}

TEST(OptimalCells, WorkedExamplesAndEmptyTexts) {
    struct Case {
        std::u32string ref, hyp;
        std::vector<std::int32_t> nodes, matches;
        std::int32_t total;
        bool nodes_given = true;
    };
    const Case cases[] = {
        // "<a>" against "<b>": one substitution, branching around it.
        {U"<a>", U"<b>", {-1, -1, 0, 0, 0, 1, 1, 0, 1, 1, 2, 2}, {2, 2}, 2},
        {U"", U"", {-1, -1}, {}, 0},
        {U"<ab>", U"", {-1, -1, -1, 0, -1, 1, -1, 2, -1, 3}, {}, 4},
        {U"", U"<a>", {-1, -1, 0, -1, 1, -1, 2, -1}, {}, 3},
        // a ">" against ">" reached by a deletion as well is no unambiguous match
        {U"<a><a>", U"<a>", {}, {}, 3, false},
    };
    for (const Case& c : cases) {
        const OptimalCells got = find_optimal_cells(c.ref, c.hyp);
        EXPECT_EQ(got.total_cost, c.total);
        if (c.nodes_given) {
            EXPECT_EQ(got.backtrace_nodes, c.nodes);
        }
        EXPECT_EQ(got.unambiguous_matches, c.matches);
        expect_same(got, naive_optimal_cells(c.ref, c.hyp), "worked example");
    }
}

TEST(OptimalCells, CheckpointedBlocksOnALongerText) {
    // About a thousand code points a side with many blocks: the checkpoint
    // rows must give the same backward scores as the whole matrix.
    std::mt19937 random(7);
    std::u32string ref;
    std::u32string hyp;
    while (ref.size() < 900) ref += random_delimited(random);
    while (hyp.size() < 800) hyp += random_delimited(random);
    const OptimalCells whole = find_optimal_cells_in_blocks(ref, hyp, hyp.size() + 1);
    for (std::size_t height : {1, 29, 30, 31, 400}) {
        expect_same(find_optimal_cells_in_blocks(ref, hyp, height), whole, "height " + std::to_string(height));
    }
    expect_same(whole, naive_optimal_cells(ref, hyp), "whole");
}

}  // namespace
}  // namespace sorvik::prepare
