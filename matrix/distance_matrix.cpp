#include "matrix/distance_matrix.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "matrix/op_combination.hpp"
#include "matrix/vector_clones.hpp"

namespace sorvik::matrix {

namespace {

void check_size(std::size_t rows, std::size_t cols) {
    if (rows > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        cols > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        cols > std::numeric_limits<std::size_t>::max() / 4 / rows) {
        throw std::length_error("distance matrix too large");
    }
}

// A row is made in passes, so that only one of them carries a dependency from
// cell to cell and the others can use vector instructions. In the first two,
// score[j] holds the cell minus j, which turns "the smaller of the cell and
// its left neighbour plus one" into a running minimum.

// score[1..m] = the better of the insertion and the diagonal step, minus j.
SORVIK_VECTOR_CLONES void insertion_or_diagonal(std::int32_t* __restrict score, const std::int32_t* __restrict up,
                                                const std::int32_t* __restrict ref,
                                                const std::int32_t* __restrict differ_cost, std::int32_t h,
                                                std::size_t m) {
    for (std::size_t j = 1; j <= m; ++j) {
        const std::int32_t s = ref[j - 1] == h ? 0 : differ_cost[j - 1];
        score[j] = std::min(up[j] + 1, up[j - 1] + s) - static_cast<std::int32_t>(j);
    }
}

// Rows shorter than this are made in one pass (short_row); longer ones in
// the passes below, whose running minimum runs over four quarters of the row
// at once.
constexpr std::size_t LONG_ROW_CELLS = 32;

// score[0..m], all three steps in one pass: for a short row, the setup of
// the passes below costs more than the dependency from cell to cell.
void short_row(std::int32_t* __restrict score, const std::int32_t* __restrict up, const std::int32_t* __restrict ref,
               const std::int32_t* __restrict differ_cost, std::int32_t h, std::size_t m, std::int32_t i) {
    std::int32_t left = i;
    score[0] = left;
    for (std::size_t j = 1; j <= m; ++j) {
        const std::int32_t s = ref[j - 1] == h ? 0 : differ_cost[j - 1];
        left = std::min(left + 1, std::min(up[j] + 1, up[j - 1] + s));
        score[j] = left;
    }
}

// Running minimum of score[0..m] (the deletion from the left neighbour), then
// j added back, for a row of at least LONG_ROW_CELLS cells: four interleaved
// minima over quarters of the row, each quarter then lowered by the minima
// before it.
SORVIK_VECTOR_CLONES void add_deletions(std::int32_t* __restrict score, std::size_t m) {
    const std::size_t n = m + 1;
    const std::size_t q = n / 4;
    std::int32_t r0 = score[0];
    std::int32_t r1 = score[q];
    std::int32_t r2 = score[2 * q];
    std::int32_t r3 = score[3 * q];
    for (std::size_t k = 1; k < q; ++k) {
        r0 = std::min(r0, score[k]);
        score[k] = r0;
        r1 = std::min(r1, score[q + k]);
        score[q + k] = r1;
        r2 = std::min(r2, score[2 * q + k]);
        score[2 * q + k] = r2;
        r3 = std::min(r3, score[3 * q + k]);
        score[3 * q + k] = r3;
    }
    for (std::size_t k = 4 * q; k < n; ++k) {
        r3 = std::min(r3, score[k]);
        score[k] = r3;
    }
    const std::int32_t before_second = r0;
    const std::int32_t before_third = std::min(before_second, r1);
    const std::int32_t before_fourth = std::min(before_third, r2);
    for (std::size_t k = 0; k < q; ++k) {
        score[k] += static_cast<std::int32_t>(k);
    }
    for (std::size_t k = q; k < 2 * q; ++k) {
        score[k] = std::min(score[k], before_second) + static_cast<std::int32_t>(k);
    }
    for (std::size_t k = 2 * q; k < 3 * q; ++k) {
        score[k] = std::min(score[k], before_third) + static_cast<std::int32_t>(k);
    }
    for (std::size_t k = 3 * q; k < n; ++k) {
        score[k] = std::min(score[k], before_fourth) + static_cast<std::int32_t>(k);
    }
}

// codes[1..m] = the code of the operations whose candidates reach score[j].
SORVIK_VECTOR_CLONES void backtrace_codes(std::int32_t* __restrict codes, const std::int32_t* __restrict score,
                                          const std::int32_t* __restrict up, const std::int32_t* __restrict ref,
                                          const std::int32_t* __restrict differ_cost, std::int32_t h, std::size_t m,
                                          const std::int32_t* __restrict code_by_mask) {
    for (std::size_t j = 1; j <= m; ++j) {
        const bool same = ref[j - 1] == h;
        const std::int32_t best = score[j];
        const unsigned diagonal_best = up[j - 1] + (same ? 0 : differ_cost[j - 1]) == best;
        constexpr unsigned match = static_cast<unsigned>(OpType::MATCH);
        constexpr unsigned insert = static_cast<unsigned>(OpType::INSERT);
        constexpr unsigned del = static_cast<unsigned>(OpType::DELETE);
        constexpr unsigned substitute = static_cast<unsigned>(OpType::SUBSTITUTE);
        const unsigned mask = ((diagonal_best & unsigned(same)) << match) | (unsigned(up[j] + 1 == best) << insert) |
                              (unsigned(score[j - 1] + 1 == best) << del) |
                              ((diagonal_best & unsigned(!same)) << substitute);
        codes[j] = code_by_mask[mask];
    }
}

// Rows of the Levenshtein model with at most this many reference tokens are
// made from bit vectors (bit_parallel_row): one machine word holds the steps
// from each cell of a row to the next.
constexpr std::size_t BIT_PARALLEL_TOKENS = 64;

// Entry b holds, for k = 0..7, the number of bits among bits 0..k of b: the
// steps of eight cells at once, made cells by two lookups.
struct alignas(16) StepPrefixes {
    std::int32_t counts[256][8];
};

constexpr StepPrefixes make_step_prefixes() {
    StepPrefixes table{};
    for (unsigned b = 0; b < 256; ++b) {
        std::int32_t count = 0;
        for (unsigned k = 0; k < 8; ++k) {
            count += static_cast<std::int32_t>((b >> k) & 1u);
            table.counts[b][k] = count;
        }
    }
    return table;
}

constexpr StepPrefixes STEP_PREFIXES = make_step_prefixes();

// Bit j-1 set when reference token j is `h`.
std::uint64_t equal_bits(const std::int32_t* __restrict ref, std::int32_t h, std::size_t m) {
    std::uint64_t bits = 0;
    std::size_t j = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(h);
    for (; j + 4 <= m; j += 4) {
        const __m128i tokens = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + j));
        const int found = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(tokens, wanted)));
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(found)) << j;
    }
#endif
    for (; j < m; ++j) {
        bits |= static_cast<std::uint64_t>(ref[j] == h) << j;
    }
    return bits;
}

// The next row under unit costs from the steps of the previous one, kept as
// two bit vectors: bit j-1 of `plus` (of `minus`) is set when cell j of the
// row is one more (one less) than cell j-1. The vectors are updated for the
// hypothesis token whose matches among the reference tokens are `equal` (bit
// j-1 for token j), then the m cells after `first`, cell 0, are written
// from them, eight at a time. Constant time per row besides a few steps per
// eight cells.
void bit_parallel_row(std::int32_t* __restrict score, std::uint64_t& plus, std::uint64_t& minus, std::uint64_t equal,
                      std::int32_t first, std::size_t m) {
    const std::uint64_t vertical = equal | minus;
    const std::uint64_t horizontal = (((equal & plus) + plus) ^ plus) | equal;
    // The steps from the cell above to each cell; column 0 grows by one per row.
    const std::uint64_t up_plus = ((minus | ~(horizontal | plus)) << 1) | 1;
    const std::uint64_t up_minus = (plus & horizontal) << 1;
    plus = up_minus | ~(vertical | up_plus);
    minus = up_plus & vertical;
    score[0] = first;
    std::int32_t cell = first;
    std::int32_t* __restrict out = score + 1;
    for (std::size_t j = 0; j < m; j += 8) {
        const auto* __restrict ups = STEP_PREFIXES.counts[(plus >> j) & 0xffu];
        const auto* __restrict downs = STEP_PREFIXES.counts[(minus >> j) & 0xffu];
        const std::size_t count = std::min<std::size_t>(8, m - j);
#if defined(__SSE2__)
        if (count == 8) {
            const __m128i base = _mm_set1_epi32(cell);
            const auto* up_cells = reinterpret_cast<const __m128i*>(ups);
            const auto* down_cells = reinterpret_cast<const __m128i*>(downs);
            auto* cells = reinterpret_cast<__m128i*>(out + j);
            _mm_storeu_si128(cells,
                             _mm_add_epi32(base, _mm_sub_epi32(_mm_load_si128(up_cells), _mm_load_si128(down_cells))));
            _mm_storeu_si128(cells + 1, _mm_add_epi32(base, _mm_sub_epi32(_mm_load_si128(up_cells + 1),
                                                                          _mm_load_si128(down_cells + 1))));
            cell += ups[7] - downs[7];
            continue;
        }
#endif
        for (std::size_t k = 0; k < count; ++k) {
            out[j + k] = cell + ups[k] - downs[k];
        }
        cell += ups[7] - downs[7];
    }
}

}  // namespace

DistanceRowFiller::DistanceRowFiller(const TokenIds& tokens, CostModel model, bool backtrace)
    : tokens_(tokens), backtrace_(backtrace) {
    check_size(rows(), cols());
    const std::size_t m = tokens.ref.size();
    const bool sorvik = model == CostModel::SORVIK;
    bit_parallel_ = !sorvik && m <= BIT_PARALLEL_TOKENS;
    if (bit_parallel_ && !backtrace_) {
        // Such rows need no copy of a row nor any substitution cost.
        return;
    }
    buffer_.resize(cols() + 2 * m);
    previous_ = buffer_.data();
    substitution_cost_ = previous_ + cols();
    delimiter_cost_ = substitution_cost_ + m;
    const std::int32_t differ = sorvik ? 2 : 1;
    const std::int32_t delimiter_extra = sorvik ? 1 : 0;
    for (std::size_t j = 0; j < m; ++j) {
        substitution_cost_[j] = differ + (TokenInterner::is_delimiter_id(tokens.ref[j]) ? delimiter_extra : 0);
    }
    std::fill(delimiter_cost_, delimiter_cost_ + m, differ + delimiter_extra);
    if (backtrace_) {
        // Every operation set an inner cell can hold (any non-empty set without
        // both MATCH and SUBSTITUTE) is resolved here, before any cell is
        // filled, so that a set missing from the index fails the call with
        // "Invalid op combination" instead of leaving a bad code in the loop.
        constexpr unsigned match_and_substitute = op_bit(OpType::MATCH) | op_bit(OpType::SUBSTITUTE);
        for (unsigned mask = 1; mask < 16; ++mask) {
            if ((mask & match_and_substitute) != match_and_substitute) {
                code_by_mask_[mask] = op_combination_code_of_mask(mask);
            }
        }
        origin_code_ = op_combination_code({OpType::MATCH});
        first_row_code_ = op_combination_code({OpType::DELETE});
        first_column_code_ = op_combination_code({OpType::INSERT});
    }
}

void DistanceRowFiller::next_row(std::int32_t* score, std::int32_t* codes, bool score_kept) {
    const std::size_t m = tokens_.ref.size();
    const std::size_t i = next_++;
    if (i == 0) {
        for (std::size_t j = 0; j <= m; ++j) {
            score[j] = static_cast<std::int32_t>(j);
        }
        plus_ = ~std::uint64_t{0};
        minus_ = 0;
        if (backtrace_) {
            codes[0] = origin_code_;
            std::fill(codes + 1, codes + m + 1, first_row_code_);
        }
        keep_row(score, score_kept);
        return;
    }

    const std::int32_t* up_row = up_;
    const std::int32_t h = tokens_.hyp[i - 1];
    const std::int32_t* ref = tokens_.ref.data();
    // The substitution cost against each reference token when the tokens
    // differ: every one is the delimiter cost when h is a delimiter.
    const std::int32_t* differ_cost = TokenInterner::is_delimiter_id(h) ? delimiter_cost_ : substitution_cost_;

    if (bit_parallel_) {
        bit_parallel_row(score, plus_, minus_, equal_bits(ref, h, m), static_cast<std::int32_t>(i), m);
    } else if (cols() < LONG_ROW_CELLS) {
        short_row(score, up_row, ref, differ_cost, h, m, static_cast<std::int32_t>(i));
    } else {
        score[0] = static_cast<std::int32_t>(i);
        insertion_or_diagonal(score, up_row, ref, differ_cost, h, m);
        add_deletions(score, m);
    }
    if (backtrace_) {
        codes[0] = first_column_code_;
        backtrace_codes(codes, score, up_row, ref, differ_cost, h, m, code_by_mask_);
    }
    keep_row(score, score_kept);
}

void DistanceRowFiller::next_rows(std::int32_t* score, std::int32_t* codes, std::size_t count, bool last_kept) {
    const std::size_t width = cols();
    std::size_t r = 0;
    if (bit_parallel_ && !backtrace_) {
        // Without backtrace a row made from bit vectors needs nothing of the
        // row before but the vectors, so no row is kept or copied.
        if (next_ == 0 && count > 0) {
            next_row(score, codes, true);
            r = 1;
        }
        const std::size_t m = tokens_.ref.size();
        const std::int32_t* ref = tokens_.ref.data();
        const std::int32_t* hyp = tokens_.hyp.data();
        std::uint64_t plus = plus_;
        std::uint64_t minus = minus_;
        for (; r < count; ++r) {
            const std::size_t i = next_++;
            bit_parallel_row(score + r * width, plus, minus, equal_bits(ref, hyp[i - 1], m),
                             static_cast<std::int32_t>(i), m);
        }
        plus_ = plus;
        minus_ = minus;
        return;
    }
    for (; r < count; ++r) {
        next_row(score + r * width, codes + r * width, last_kept || r + 1 < count);
    }
}

void DistanceRowFiller::keep_row(const std::int32_t* score, bool score_kept) {
    if (score_kept || buffer_.empty()) {
        up_ = score;
        return;
    }
    std::copy(score, score + cols(), previous_);
    up_ = previous_;
}

DistanceMatrices compute_distance_matrix(const TokenIds& tokens, CostModel model, bool backtrace) {
    DistanceRowFiller filler(tokens, model, backtrace);
    DistanceMatrices result{ScoreMatrix(filler.rows(), filler.cols()),
                            backtrace ? BacktraceMatrix(filler.rows(), filler.cols()) : BacktraceMatrix()};
    for (std::size_t i = 0; i < filler.rows(); ++i) {
        filler.next_row(result.score_matrix.row(i), backtrace ? result.backtrace_matrix.row(i) : nullptr, true);
    }
    return result;
}

DistanceMatrices compute_distance_matrix(const TokenSequence& ref, const TokenSequence& hyp,
                                         std::string_view cost_model, bool backtrace) {
    return compute_distance_matrix(intern_tokens(ref, hyp), cost_model_from_name(cost_model), backtrace);
}

}  // namespace sorvik::matrix
