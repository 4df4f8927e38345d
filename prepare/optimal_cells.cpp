// Two or three row-by-row passes over the edit-distance matrix; see
// optimal_cells.hpp for what is found.
//
// Cell c lies on an optimal path iff F(c) + B(c) = T (F: least cost from
// [0][0], B: least cost to [n][m], T = F[n][m]); then every optimal move into
// c comes from a cell with the same property, which is what a walk back along
// the backtrace codes from [n][m] marks. The cells on every optimal path are
// found by levels (level of [i][j] = i + j): an optimal path stands on each
// level once unless a diagonal move jumps over it, so an optimal cell is on
// all of them iff it is the only optimal cell of its level and no optimal
// diagonal move between optimal cells jumps over that level.

#include "prepare/optimal_cells.hpp"

#include <algorithm>
#include <cmath>

namespace sorvik::prepare {

namespace {

constexpr char32_t OPEN_MARK = U'<';
constexpr char32_t CLOSE_MARK = U'>';
constexpr std::size_t WHOLE_MATRIX_CELLS = std::size_t{1} << 20;

inline bool is_mark(char32_t c) noexcept { return c == OPEN_MARK || c == CLOSE_MARK; }

inline std::int32_t substitution_cost(char32_t h, char32_t r) noexcept {
    if (h == r) return 0;
    return is_mark(h) || is_mark(r) ? 3 : 2;
}

using Row = std::vector<std::int32_t>;

// Backward row i from row i + 1: cell j is the least cost from [i][j] to
// [n][m].
void backward_row(std::u32string_view ref, char32_t h, const std::int32_t* next, std::int32_t* row) noexcept {
    const std::size_t m = ref.size();
    row[m] = next[m] + 1;
    for (std::size_t j = m; j-- > 0;) {
        const std::int32_t down = next[j] + 1;
        const std::int32_t right = row[j + 1] + 1;
        const std::int32_t diagonal = next[j + 1] + substitution_cost(h, ref[j]);
        row[j] = std::min(std::min(down, right), diagonal);
    }
}

void last_backward_row(std::size_t m, std::int32_t* row) noexcept {
    for (std::size_t j = 0; j <= m; ++j) row[j] = static_cast<std::int32_t>(m - j);
}

// What the forward pass gathers about the optimal cells.
struct LevelScan {
    std::vector<std::uint8_t> cells_on_level;  // 0, 1, or 2 for "more than one"
    std::vector<std::uint8_t> jumped_over;
    std::vector<std::int32_t> match_candidates;  // cells [i][j] as i, j
};

// Checkpoints: backward rows k, 2k, ... up to n, the row after each block
// but the last.
std::vector<Row> backward_checkpoints(std::u32string_view ref, std::u32string_view hyp, std::size_t k) {
    const std::size_t m = ref.size();
    const std::size_t n = hyp.size();
    const std::size_t width = m + 1;
    std::vector<Row> checkpoints;
    if (k >= n + 1) return checkpoints;
    checkpoints.resize(n / k);
    Row next(width);
    Row row(width);
    last_backward_row(m, next.data());
    if (n % k == 0) checkpoints[n / k - 1] = next;
    for (std::size_t i = n; i-- > k;) {
        backward_row(ref, hyp[i], next.data(), row.data());
        std::swap(next, row);
        if (i % k == 0) checkpoints[i / k - 1] = next;
    }
    return checkpoints;
}

// Backward rows first..last into `base`, row i at (i - first) * width, from
// the checkpoint after the block.
void backward_block(std::u32string_view ref, std::u32string_view hyp, std::size_t first, std::size_t last,
                    const std::vector<Row>& checkpoints, std::size_t k, std::int32_t* base) {
    const std::size_t width = ref.size() + 1;
    if (last == hyp.size()) {
        last_backward_row(ref.size(), base + (last - first) * width);
    } else {
        backward_row(ref, hyp[last], checkpoints[(last + 1) / k - 1].data(), base + (last - first) * width);
    }
    for (std::size_t i = last; i-- > first;) {
        backward_row(ref, hyp[i], base + (i + 1 - first) * width, base + (i - first) * width);
    }
}

// Forward row i (least cost from [0][0] to [i][j]) from row i - 1.
void forward_row(std::u32string_view ref, std::u32string_view hyp, std::size_t i, const Row& previous, Row& current) {
    const std::size_t m = ref.size();
    if (i == 0) {
        for (std::size_t j = 0; j <= m; ++j) current[j] = static_cast<std::int32_t>(j);
        return;
    }
    const char32_t h = hyp[i - 1];
    current[0] = previous[0] + 1;
    for (std::size_t j = 1; j <= m; ++j) {
        const std::int32_t up = previous[j] + 1;
        const std::int32_t left = current[j - 1] + 1;
        const std::int32_t diagonal = previous[j - 1] + substitution_cost(h, ref[j - 1]);
        current[j] = std::min(std::min(up, left), diagonal);
    }
}

// The cells of row i within node_slack of the optimal cost (as nodes when
// collected), and what the optimal ones tell about their levels.
struct RowScan {
    std::u32string_view ref;
    std::u32string_view hyp;
    std::int32_t total;
    std::int32_t node_slack;
    bool collect_nodes;

    void scan(std::size_t i, const Row& previous, const Row& current, const std::int32_t* back, LevelScan& levels,
              OptimalCells& result) const {
        for (std::size_t j = 0; j <= ref.size(); ++j) {
            const std::int32_t through = current[j] + back[j];
            if (through > total + node_slack) continue;
            if (collect_nodes) {
                result.backtrace_nodes.push_back(static_cast<std::int32_t>(i) - 1);
                result.backtrace_nodes.push_back(static_cast<std::int32_t>(j) - 1);
            }
            if (through != total) continue;
            std::uint8_t& on_level = levels.cells_on_level[i + j];
            on_level = static_cast<std::uint8_t>(std::min(on_level + 1, 2));
            if (i == 0 || j == 0) continue;
            const char32_t h = hyp[i - 1];
            const char32_t r = ref[j - 1];
            const std::int32_t cell = current[j];
            if (previous[j - 1] + substitution_cost(h, r) != cell) continue;
            levels.jumped_over[i + j - 1] = 1;
            if (h == CLOSE_MARK && r == CLOSE_MARK && previous[j] + 1 != cell && current[j - 1] + 1 != cell) {
                levels.match_candidates.push_back(static_cast<std::int32_t>(i));
                levels.match_candidates.push_back(static_cast<std::int32_t>(j));
            }
        }
    }
};

// The candidate matches that are the only optimal cell of their level, with
// no optimal diagonal move jumping over it.
void keep_unambiguous(const LevelScan& levels, OptimalCells& result) {
    for (std::size_t c = 0; c < levels.match_candidates.size(); c += 2) {
        const std::int32_t i = levels.match_candidates[c];
        const std::int32_t j = levels.match_candidates[c + 1];
        const std::size_t level = static_cast<std::size_t>(i + j);
        if (levels.cells_on_level[level] == 1 && levels.jumped_over[level] == 0) {
            result.unambiguous_matches.push_back(i - 1);
            result.unambiguous_matches.push_back(j - 1);
        }
    }
}

}  // namespace

OptimalCells find_optimal_cells_in_blocks(std::u32string_view ref, std::u32string_view hyp, std::size_t rows_per_block,
                                          std::int32_t node_slack, bool collect_nodes) {
    const std::size_t m = ref.size();
    const std::size_t n = hyp.size();
    const std::size_t width = m + 1;
    const std::size_t k = std::max<std::size_t>(1, std::min(rows_per_block, n + 1));
    const std::vector<Row> checkpoints = backward_checkpoints(ref, hyp, k);

    OptimalCells result;
    LevelScan levels;
    levels.cells_on_level.assign(n + m + 1, 0);
    levels.jumped_over.assign(n + m + 1, 0);
    RowScan rows{ref, hyp, 0, node_slack, collect_nodes};

    Row block(std::min(k, n + 1) * width);
    Row previous(width);
    Row current(width);
    for (std::size_t first = 0; first <= n; first += k) {
        const std::size_t last = std::min(first + k - 1, n);
        std::int32_t* const base = block.data();
        backward_block(ref, hyp, first, last, checkpoints, k, base);
        if (first == 0) rows.total = base[0];
        for (std::size_t i = first; i <= last; ++i) {
            forward_row(ref, hyp, i, previous, current);
            rows.scan(i, previous, current, base + (i - first) * width, levels, result);
            std::swap(previous, current);
        }
    }
    keep_unambiguous(levels, result);
    result.total_cost = rows.total;
    return result;
}

OptimalCells find_optimal_cells(std::u32string_view ref, std::u32string_view hyp, std::int32_t node_slack,
                                bool collect_nodes) {
    const std::size_t rows = hyp.size() + 1;
    const std::size_t width = ref.size() + 1;
    if (rows <= WHOLE_MATRIX_CELLS / width) {
        return find_optimal_cells_in_blocks(ref, hyp, rows, node_slack, collect_nodes);
    }
    const auto root = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(rows))));
    return find_optimal_cells_in_blocks(ref, hyp, root, node_slack, collect_nodes);
}

}  // namespace sorvik::prepare
