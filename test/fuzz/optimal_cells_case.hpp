#pragma once

// One fuzz case of the alignment preparation (prepare/): two delimited texts
// of words over a small alphabet, then
// - find_optimal_cells: the total cost and the backtrace nodes (every cell
//   whose forward plus backward score is within the slack of the total, in
//   row-major order) equal those of full forward and backward matrices; the
//   unambiguous matches are nodes with ">" on both sides; the block-wise
//   search at several block heights gives exactly the same cells;
// - plan_pieces with a small window: the pieces tile both texts in order,
//   none is empty on both sides, and a matched piece holds the same whole
//   words on both sides.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "prepare/alignment_pieces.hpp"
#include "prepare/optimal_cells.hpp"
#include "test/fuzz/fuzz_bytes.hpp"

namespace sorvik::fuzz {

constexpr std::size_t MAX_PREPARE_CODE_POINTS = 90;

// Words of a, b and c until the byte 0xFF or the end: each byte adds one
// letter, or (one in four) starts a new word; every word is written "<" word
// ">", and a byte of 0xFE writes a lone ">" or "<" inside a word, which the
// preparation must take like any other text.
inline std::u32string decode_delimited_text(FuzzBytes& in) {
    std::u32string text;
    std::u32string word;
    auto close = [&]() {
        if (!word.empty()) text += U'<' + word + U'>';
        word.clear();
    };
    while (!in.empty() && text.size() + word.size() + 2 < MAX_PREPARE_CODE_POINTS) {
        const std::uint8_t b = in.byte();
        if (b == 0xFF) break;
        if (b == 0xFE) {
            word += (word.size() % 2 == 0) ? U'>' : U'<';
        } else if (b % 4 == 3) {
            close();
        } else {
            word += static_cast<char32_t>(U'a' + b % 4);
        }
    }
    close();
    return text;
}

inline int substitution_cost(char32_t a, char32_t b) {
    if (a == b) return 0;
    const bool mark = a == U'<' || a == U'>' || b == U'<' || b == U'>';
    return mark ? 3 : 2;
}

// Every cell (as the pair hypothesis index, reference index) whose best path
// through it costs at most the total plus `slack`, in row-major order, and
// the total.
inline std::vector<std::int32_t> reference_nodes(const std::u32string& ref, const std::u32string& hyp,
                                                 std::int32_t slack, std::int32_t& total) {
    const std::size_t n = hyp.size();
    const std::size_t m = ref.size();
    std::vector<std::vector<int>> forward(n + 1, std::vector<int>(m + 1));
    std::vector<std::vector<int>> backward(n + 1, std::vector<int>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (i == 0 && j == 0) continue;
            int best = 1 << 30;
            if (i > 0) best = std::min(best, forward[i - 1][j] + 1);
            if (j > 0) best = std::min(best, forward[i][j - 1] + 1);
            if (i > 0 && j > 0)
                best = std::min(best, forward[i - 1][j - 1] + substitution_cost(hyp[i - 1], ref[j - 1]));
            forward[i][j] = best;
        }
    }
    for (std::size_t i = n + 1; i-- > 0;) {
        for (std::size_t j = m + 1; j-- > 0;) {
            if (i == n && j == m) continue;
            int best = 1 << 30;
            if (i < n) best = std::min(best, backward[i + 1][j] + 1);
            if (j < m) best = std::min(best, backward[i][j + 1] + 1);
            if (i < n && j < m) best = std::min(best, backward[i + 1][j + 1] + substitution_cost(hyp[i], ref[j]));
            backward[i][j] = best;
        }
    }
    total = forward[n][m];
    std::vector<std::int32_t> nodes;
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (forward[i][j] + backward[i][j] <= total + slack) {
                nodes.push_back(static_cast<std::int32_t>(i) - 1);
                nodes.push_back(static_cast<std::int32_t>(j) - 1);
            }
        }
    }
    return nodes;
}

inline bool same_cells(const prepare::OptimalCells& a, const prepare::OptimalCells& b) {
    return a.total_cost == b.total_cost && a.backtrace_nodes == b.backtrace_nodes &&
           a.unambiguous_matches == b.unambiguous_matches;
}

inline void check_optimal_cells(const std::u32string& ref, const std::u32string& hyp, std::int32_t slack) {
    std::int32_t total = 0;
    const std::vector<std::int32_t> expected_nodes = reference_nodes(ref, hyp, slack, total);
    const prepare::OptimalCells whole = prepare::find_optimal_cells(ref, hyp, slack);
    if (whole.total_cost != total) throw std::logic_error("total cost differs from the full matrices");
    if (whole.backtrace_nodes != expected_nodes)
        throw std::logic_error("backtrace nodes differ from the full matrices");
    std::int32_t unused = 0;
    const std::vector<std::int32_t> optimal = reference_nodes(ref, hyp, 0, unused);
    for (std::size_t k = 0; k + 1 < whole.unambiguous_matches.size(); k += 2) {
        const std::int32_t h = whole.unambiguous_matches[k];
        const std::int32_t r = whole.unambiguous_matches[k + 1];
        if (h < 0 || r < 0 || hyp[h] != U'>' || ref[r] != U'>') {
            throw std::logic_error("an unambiguous match is no pair of closing marks");
        }
        bool on_optimal_path = false;
        for (std::size_t q = 0; q + 1 < optimal.size() && !on_optimal_path; q += 2) {
            on_optimal_path = optimal[q] == h && optimal[q + 1] == r;
        }
        if (!on_optimal_path) throw std::logic_error("an unambiguous match is off every optimal path");
    }
    for (const std::size_t rows_per_block : {1, 2, 3, 7}) {
        if (!same_cells(prepare::find_optimal_cells_in_blocks(ref, hyp, rows_per_block, slack), whole)) {
            throw std::logic_error("the block-wise search differs from the whole one");
        }
    }
}

inline void check_pieces(const std::u32string& ref, const std::u32string& hyp, std::size_t window) {
    prepare::PieceOptions options;
    options.window_length = window;
    std::int32_t ref_at = 0;
    std::int32_t hyp_at = 0;
    for (const prepare::PieceSpan& piece : prepare::plan_pieces(ref, hyp, options)) {
        if (piece.ref_begin != ref_at || piece.hyp_begin != hyp_at || piece.ref_end < piece.ref_begin ||
            piece.hyp_end < piece.hyp_begin) {
            throw std::logic_error("pieces do not follow one another");
        }
        // (two empty texts are one empty piece)
        if (piece.ref_end == piece.ref_begin && piece.hyp_end == piece.hyp_begin && !(ref.empty() && hyp.empty())) {
            throw std::logic_error("a piece is empty on both sides");
        }
        if (piece.matched) {
            const std::u32string_view r(ref.data() + piece.ref_begin, piece.ref_end - piece.ref_begin);
            const std::u32string_view h(hyp.data() + piece.hyp_begin, piece.hyp_end - piece.hyp_begin);
            if (r != h || r.front() != U'<' || r.back() != U'>') {
                throw std::logic_error("a matched piece is not the same whole words on both sides");
            }
        }
        ref_at = piece.ref_end;
        hyp_at = piece.hyp_end;
    }
    if (ref_at != static_cast<std::int32_t>(ref.size()) || hyp_at != static_cast<std::int32_t>(hyp.size())) {
        throw std::logic_error("the pieces do not cover both texts");
    }
}

inline void run_optimal_cells_case(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const std::uint8_t flags = in.byte();
    const std::u32string ref = decode_delimited_text(in);
    const std::u32string hyp = decode_delimited_text(in);
    check_optimal_cells(ref, hyp, static_cast<std::int32_t>(flags % 4));
    check_pieces(ref, hyp, 3 + (flags >> 2) % 14);
}

}  // namespace sorvik::fuzz
