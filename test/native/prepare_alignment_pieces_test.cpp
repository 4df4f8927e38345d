/*
 * Checks how a reference and a hypothesis made of words in "<" and ">" are cut into pieces, each
 * either matched word for word or left to be searched. Most tests plan the pieces for a given
 * window and pass them to one shared check, which follows them from the start of both texts to the
 * end. The inputs are seeded random texts, a repetitive text, texts without a common word, empty
 * texts and a word too long for the window. One test also runs the alignment over the pieces and
 * inspects the resulting walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "prepare/alignment_pieces.hpp"
#include "prepare/piecewise_alignment.hpp"
#include "test/native/prepare_test_texts.hpp"

namespace sorvik::prepare {

using beam::SegmentEnd;
namespace {

std::vector<PieceSpan> pieces_of(const std::u32string& ref, const std::u32string& hyp, std::size_t window) {
    PieceOptions options;
    // Only the window is set; the other options keep their defaults.
    options.window_length = window;
    return plan_pieces(ref, hyp, options);
}

// The position is an end offset, one past the last character, so the character before it must
// close a word: in "<a><b>" the boundaries are 0, 3 and 6. Testing for 0 first keeps the index
// from going below the text.
bool at_word_boundary(const std::u32string& text, std::int32_t position) {
    return position == 0 || position == static_cast<std::int32_t>(text.size()) || text[position - 1] == U'>';
}

// The pieces tile both texts, end at word boundaries, hold the same words
// when matched, and fit the window when searched unless one word step alone
// does not.
void expect_sound_tiling(const std::u32string& ref, const std::u32string& hyp, const std::vector<PieceSpan>& pieces,
                         std::size_t window) {
    ASSERT_FALSE(pieces.empty());
    // Where the next piece has to begin in each text. Comparing every start with the previous end
    // rules out gaps and overlaps.
    std::int32_t ref_at = 0;
    std::int32_t hyp_at = 0;
    for (const PieceSpan& piece : pieces) {
        EXPECT_EQ(piece.ref_begin, ref_at);
        EXPECT_EQ(piece.hyp_begin, hyp_at);
        // Fatal, since a negative length would turn into a huge unsigned count in the substr calls
        // below.
        ASSERT_GE(piece.ref_end, piece.ref_begin);
        ASSERT_GE(piece.hyp_end, piece.hyp_begin);
        // One side may be empty, as for dropped or inserted words, but a piece empty on both sides
        // would make no progress.
        EXPECT_TRUE(piece.ref_end > piece.ref_begin || piece.hyp_end > piece.hyp_begin);
        EXPECT_TRUE(at_word_boundary(ref, piece.ref_end));
        EXPECT_TRUE(at_word_boundary(hyp, piece.hyp_end));
        const std::u32string piece_ref = ref.substr(piece.ref_begin, piece.ref_end - piece.ref_begin);
        const std::u32string piece_hyp = hyp.substr(piece.hyp_begin, piece.hyp_end - piece.hyp_begin);
        if (piece.matched) {
            EXPECT_EQ(piece_ref, piece_hyp);
            EXPECT_FALSE(piece_ref.empty());
        } else if (pieces.size() > 1) {
            // The matrix has one more row and column than the pieces have characters. With a
            // window of 64 the limit is 4096 cells, which 63 by 63 characters just meet.
            const double cells = (piece_ref.size() + 1.0) * (piece_hyp.size() + 1.0);
            // Counts closing marks, so one word from each text passes, as do two words from a
            // single text.
            const bool one_word_step = std::count(piece_ref.begin(), piece_ref.end(), U'>') +
                                           std::count(piece_hyp.begin(), piece_hyp.end(), U'>') <=
                                       2;
            EXPECT_TRUE(cells <= 1.0 * window * window || one_word_step)
                << piece_ref.size() << " x " << piece_hyp.size();
        }
        ref_at = piece.ref_end;
        hyp_at = piece.hyp_end;
    }
    // Without these two checks, pieces that stop before the end of a text would still pass.
    EXPECT_EQ(ref_at, static_cast<std::int32_t>(ref.size()));
    EXPECT_EQ(hyp_at, static_cast<std::int32_t>(hyp.size()));
}

TEST(AlignmentPieces, TileBothTextsAtWordBoundariesAlongTheWordAlignment) {
    // A fixed seed makes every run draw the same sequence, so a failing round can be repeated.
    std::mt19937 random(4242);
    int matched = 0;
    int searched = 0;
    for (int round = 0; round < 30; ++round) {
        const auto [ref, hyp] = errorful_texts(random, 40 + static_cast<int>(random() % 200));
        const std::size_t window = 64 + random() % 128;
        const std::vector<PieceSpan> pieces = pieces_of(ref, hyp, window);
        expect_sound_tiling(ref, hyp, pieces, window);
        for (const PieceSpan& piece : pieces) (piece.matched ? matched : searched) += 1;
        // A fatal assertion in the helper leaves only the helper, so the loop has to stop itself
        // after a bad round.
        if (HasFailure()) return;
    }
    // Guards against a vacuous pass: both kinds of piece must really have occurred over the
    // rounds.
    EXPECT_GT(matched, 30);
    EXPECT_GT(searched, 30);
}

TEST(AlignmentPieces, ShortTextsAreOneSearchedPiece) {
    std::mt19937 random(9);
    const auto [ref, hyp] = errorful_texts(random, 30);
    const std::vector<PieceSpan> pieces = pieces_of(ref, hyp, 4096);
    ASSERT_EQ(pieces.size(), 1u);
    // Equal words are not split off here; the single piece is left to the search as a whole.
    EXPECT_FALSE(pieces[0].matched);
    EXPECT_EQ(pieces[0].ref_end, static_cast<std::int32_t>(ref.size()));
    EXPECT_EQ(pieces[0].hyp_end, static_cast<std::int32_t>(hyp.size()));
}

TEST(AlignmentPieces, ARepetitiveTextKeepsItsEditsInsideSearchedPieces) {
    // Seven words over and over, one word substituted and three dropped: the
    // word alignment places the edits, and the pieces around them are
    // searched while everything else is matched word for word.
    std::vector<std::u32string> words;
    // Each word takes 7 characters with its marks, "<word0>" to "<word6>", so the reference is
    // 4200 characters long.
    for (int k = 0; k < 600; ++k) words.push_back(U"word" + std::u32string(1, U'0' + k % 7));
    std::vector<std::u32string> changed = words;
    changed[5] = U"x";
    changed.erase(changed.begin() + 100, changed.begin() + 103);
    std::u32string ref;
    std::u32string hyp;
    for (const auto& word : words) ref += U"<" + word + U">";
    for (const auto& word : changed) hyp += U"<" + word + U">";
    const std::vector<PieceSpan> pieces = pieces_of(ref, hyp, 512);
    expect_sound_tiling(ref, hyp, pieces, 512);
    std::size_t searched_ref = 0;
    int searched = 0;
    for (const PieceSpan& piece : pieces) {
        if (piece.matched) continue;
        searched += 1;
        searched_ref += static_cast<std::size_t>(piece.ref_end - piece.ref_begin);
    }
    // a searched piece round each edit (with its lead-in of matched words),
    // and one at the end: 60 of the 600 words searched at most
    EXPECT_LE(searched, 3);
    // 60 words of 7 characters are 420 of the reference's 4200.
    EXPECT_LT(searched_ref, 60u * 7u);
    DelimitedText ref_side{ref, std::vector<std::int32_t>(ref.size(), 2), std::vector<std::int32_t>(ref.size(), 0)};
    DelimitedText hyp_side{hyp, std::vector<std::int32_t>(hyp.size(), 2), std::vector<std::int32_t>(hyp.size(), 0)};
    // Marks get -1 in the index map, while every letter keeps the 0 it was filled with.
    for (auto* side : {&ref_side, &hyp_side}) {
        for (std::size_t p = 0; p < side->text.size(); ++p) {
            if (side->text[p] == U'<' || side->text[p] == U'>') side->index_map[p] = -1;
        }
    }
    PieceOptions options;
    options.window_length = 512;
    const std::vector<SegmentEnd> rows = align_in_pieces(ref_side, hyp_side, 100, options);
    ASSERT_FALSE(rows.empty());
    // A segment end names the last character itself, whereas a piece's end is one past it, hence
    // the minus one.
    EXPECT_EQ(rows.back().ref_idx, static_cast<std::int32_t>(ref.size()) - 1);
    EXPECT_EQ(rows.back().hyp_idx, static_cast<std::int32_t>(hyp.size()) - 1);
    int costly = 0;
    for (const SegmentEnd& row : rows) costly += row.cost > 0 ? 1 : 0;
    // One substituted word and three dropped ones, each expected as a segment of its own with a
    // cost.
    EXPECT_EQ(costly, 4);
}

TEST(AlignmentPieces, TextsWithNothingInCommonAreCutAlongTheWordAlignment) {
    std::u32string ref;
    std::u32string hyp;
    for (int k = 0; k < 200; ++k) ref += U"<aa>";
    for (int k = 0; k < 150; ++k) hyp += U"<bbb>";
    const std::vector<PieceSpan> pieces = pieces_of(ref, hyp, 64);
    // The texts have 800 and 750 characters, so the whole matrix of 801 by 751 cells is far beyond
    // the 4096 that a window of 64 allows.
    ASSERT_GT(pieces.size(), 4u);
    expect_sound_tiling(ref, hyp, pieces, 64);
    for (const PieceSpan& piece : pieces) EXPECT_FALSE(piece.matched);
    // one text empty, the other long: its words in pieces that fit
    expect_sound_tiling(ref, U"", pieces_of(ref, U"", 16), 16);
    // Against an empty text the matrix is a single line of cells: a window of 16 allows 256,
    // enough for 51 words of 5 characters.
    expect_sound_tiling(U"", hyp, pieces_of(U"", hyp, 16), 16);
    // Two empty texts still give one piece. It is empty on both sides, which the shared check
    // would reject, so only the count is tested.
    EXPECT_EQ(pieces_of(U"", U"", 16).size(), 1u);
}

TEST(AlignmentPieces, AWordPairLargerThanTheWindowIsAPieceOfItsOwn) {
    // The long words take 302 and 283 characters with their marks, so this pair alone needs 303 by
    // 284 cells where a window of 32 allows 1024.
    const std::u32string long_word = U"<" + std::u32string(300, U'a') + U">";
    const std::u32string ref = U"<x><y>" + long_word + U"<z>";
    const std::u32string hyp = U"<x><y><" + std::u32string(280, U'a') + U"b><z>";
    const std::vector<PieceSpan> pieces = pieces_of(ref, hyp, 32);
    expect_sound_tiling(ref, hyp, pieces, 32);
    bool found = false;
    // Both lengths must match in the same piece, which shows that the pair was neither split nor
    // joined with its neighbours.
    for (const PieceSpan& piece : pieces) {
        found = found || (piece.ref_end - piece.ref_begin == static_cast<std::int32_t>(long_word.size()) &&
                          piece.hyp_end - piece.hyp_begin == 283);
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace sorvik::prepare
