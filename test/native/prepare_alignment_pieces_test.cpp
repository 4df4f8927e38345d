#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "prepare/alignment_pieces.hpp"
#include "prepare/optimal_cells.hpp"

namespace sorvik::prepare {
namespace {

// A delimited reference of `words` words over a small vocabulary and a
// hypothesis with a word changed, dropped or added now and then.
std::pair<std::u32string, std::u32string> errorful_texts(std::mt19937& random, int words) {
    const std::u32string vocabulary[] = {U"a", U"ab", U"the", U"cat", U"sat", U"on", U"mat", U"tea", U"bob"};
    std::u32string ref;
    std::u32string hyp;
    for (int k = 0; k < words; ++k) {
        const std::u32string& word = vocabulary[random() % 9];
        ref += U"<" + word + U">";
        switch (random() % 12) {
            case 0: break;
            case 1: hyp += U"<" + vocabulary[random() % 9] + U">"; break;
            case 2: hyp += U"<" + word + U"><" + vocabulary[random() % 9] + U">"; break;
            default: hyp += U"<" + word + U">";
        }
    }
    return {ref, hyp};
}

std::vector<AlignmentPiece> pieces_of(const std::u32string& ref, const std::u32string& hyp, std::size_t window) {
    PieceOptions options;
    options.window_length = window;
    options.max_window_length = 4 * window;
    std::vector<AlignmentPiece> pieces;
    for_each_piece(ref, hyp, options, [&](AlignmentPiece&& piece) { pieces.push_back(std::move(piece)); });
    return pieces;
}

TEST(AlignmentPieces, TileBothTextsAtWordEndsWithEachPiecesOwnOptimalCells) {
    std::mt19937 random(4242);
    int cuts = 0;
    for (int round = 0; round < 30; ++round) {
        const auto [ref, hyp] = errorful_texts(random, 40 + static_cast<int>(random() % 200));
        const std::vector<AlignmentPiece> pieces = pieces_of(ref, hyp, 64 + random() % 128);
        ASSERT_FALSE(pieces.empty());
        std::int32_t ref_at = 0;
        std::int32_t hyp_at = 0;
        for (const AlignmentPiece& piece : pieces) {
            EXPECT_EQ(piece.ref_begin, ref_at);
            EXPECT_EQ(piece.hyp_begin, hyp_at);
            ASSERT_GE(piece.ref_end, piece.ref_begin);
            ASSERT_GE(piece.hyp_end, piece.hyp_begin);
            const std::u32string piece_ref = ref.substr(piece.ref_begin, piece.ref_end - piece.ref_begin);
            const std::u32string piece_hyp = hyp.substr(piece.hyp_begin, piece.hyp_end - piece.hyp_begin);
            // the cells kept from the window are exactly the piece's own
            const OptimalCells own = find_optimal_cells(piece_ref, piece_hyp);
            EXPECT_EQ(piece.cells.backtrace_nodes, own.backtrace_nodes) << "round " << round;
            EXPECT_EQ(piece.cells.unambiguous_matches, own.unambiguous_matches) << "round " << round;
            if (piece.ref_end < static_cast<std::int32_t>(ref.size())) {
                // a cut: ">" against ">" on both sides, an unambiguous match of the piece
                ++cuts;
                EXPECT_EQ(ref[piece.ref_end - 1], U'>');
                EXPECT_EQ(hyp[piece.hyp_end - 1], U'>');
                const std::vector<std::int32_t>& matches = own.unambiguous_matches;
                ASSERT_GE(matches.size(), 2u);
                EXPECT_EQ(matches[matches.size() - 2], piece.hyp_end - piece.hyp_begin - 1);
                EXPECT_EQ(matches.back(), piece.ref_end - piece.ref_begin - 1);
            }
            ref_at = piece.ref_end;
            hyp_at = piece.hyp_end;
        }
        EXPECT_EQ(ref_at, static_cast<std::int32_t>(ref.size()));
        EXPECT_EQ(hyp_at, static_cast<std::int32_t>(hyp.size()));
        if (HasFailure()) return;
    }
    EXPECT_GT(cuts, 60);
}

std::set<std::pair<std::int32_t, std::int32_t>> pair_set(const std::vector<std::int32_t>& flat, std::int32_t hyp_shift,
                                                    std::int32_t ref_shift) {
    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::size_t k = 0; k < flat.size(); k += 2) pairs.insert({flat[k] + hyp_shift, flat[k + 1] + ref_shift});
    return pairs;
}

TEST(AlignmentPieces, JoinedCellsAreTheWholeTextsCellsWhenEveryCutIsOnEveryOptimalPath) {
    // Where each cut is an unambiguous match of the whole texts, every
    // optimal path of the whole passes through it, so the pieces' optimal
    // cells joined are exactly those of the whole texts.
    std::mt19937 random(77);
    int checked = 0;
    for (int round = 0; round < 40; ++round) {
        const auto [ref, hyp] = errorful_texts(random, 60 + static_cast<int>(random() % 120));
        const OptimalCells whole = find_optimal_cells(ref, hyp);
        const auto whole_matches = pair_set(whole.unambiguous_matches, 0, 0);
        std::set<std::pair<std::int32_t, std::int32_t>> nodes;
        std::set<std::pair<std::int32_t, std::int32_t>> matches;
        bool cuts_hold = true;
        for (const AlignmentPiece& piece : pieces_of(ref, hyp, 96)) {
            const auto piece_nodes = pair_set(piece.cells.backtrace_nodes, piece.hyp_begin, piece.ref_begin);
            const auto piece_matches = pair_set(piece.cells.unambiguous_matches, piece.hyp_begin, piece.ref_begin);
            nodes.insert(piece_nodes.begin(), piece_nodes.end());
            matches.insert(piece_matches.begin(), piece_matches.end());
            if (piece.ref_end < static_cast<std::int32_t>(ref.size()) &&
                whole_matches.count({piece.hyp_end - 1, piece.ref_end - 1}) == 0) {
                cuts_hold = false;
            }
        }
        if (!cuts_hold) continue;
        ++checked;
        EXPECT_EQ(nodes, pair_set(whole.backtrace_nodes, 0, 0)) << "round " << round;
        EXPECT_EQ(matches, whole_matches) << "round " << round;
    }
    EXPECT_GT(checked, 30);
}

TEST(AlignmentPieces, ShortTextsAreOnePieceWithTheWholeCells) {
    std::mt19937 random(9);
    const auto [ref, hyp] = errorful_texts(random, 30);
    const std::vector<AlignmentPiece> pieces = pieces_of(ref, hyp, 4096);
    ASSERT_EQ(pieces.size(), 1u);
    const OptimalCells whole = find_optimal_cells(ref, hyp);
    EXPECT_EQ(pieces[0].cells.backtrace_nodes, whole.backtrace_nodes);
    EXPECT_EQ(pieces[0].cells.unambiguous_matches, whole.unambiguous_matches);
}

TEST(AlignmentPieces, TextsWithoutAnyMatchAreCutAtWindowEnds) {
    // Nothing in common: no unambiguous match anywhere, so every window is
    // cut at its end and still the pieces tile both texts.
    std::u32string ref;
    std::u32string hyp;
    for (int k = 0; k < 200; ++k) ref += U"<aa>";
    for (int k = 0; k < 150; ++k) hyp += U"<bbb>";
    const std::vector<AlignmentPiece> pieces = pieces_of(ref, hyp, 64);
    ASSERT_GT(pieces.size(), 1u);
    EXPECT_EQ(pieces.back().ref_end, static_cast<std::int32_t>(ref.size()));
    EXPECT_EQ(pieces.back().hyp_end, static_cast<std::int32_t>(hyp.size()));
    // one text empty, the other long: a single piece
    EXPECT_EQ(pieces_of(ref, U"", 16).size(), 1u);
    EXPECT_EQ(pieces_of(U"", hyp, 16).size(), 1u);
}

}  // namespace
}  // namespace sorvik::prepare
