// Sixteen short pairs at once; see narrow_pair_lanes.hpp. The word steps are
// those of bit_parallel_step.hpp, on vectors of sixteen 16-bit words.

#include "score/narrow_pair_lanes.hpp"

#include <cstring>
#include <utility>

#include "matrix/vector_clones.hpp"
#include "score/bit_parallel_step.hpp"

namespace sorvik::score {

namespace {

// True for a token that a 16-bit lane cannot hold as itself.
inline bool refused(std::uint32_t token) noexcept { return token > 0xFFFF; }
// A surrogate is half a code point, not a token.
inline bool refused(char16_t unit) noexcept { return (unit & 0xF800) == 0xD800; }

inline std::size_t popcount16(std::uint32_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<std::size_t>(__builtin_popcount(x));
#else
    std::size_t count = 0;
    for (; x != 0; x &= x - 1) {
        ++count;
    }
    return count;
#endif
}

// The rows of a lane's pattern of m tokens, as a mask.
inline std::uint16_t row_mask(std::size_t m) noexcept {
    return static_cast<std::uint16_t>((std::uint32_t{1} << m) - 1);
}

}  // namespace

// Rows and positions past a pair's own read whatever an earlier pair left
// there (0 at first): the rows are masked off, and the positions come after
// the lane's result was taken.
NarrowPairLanes::NarrowPairLanes() noexcept {
    std::memset(pattern_, 0, sizeof pattern_);
    std::memset(text_, 0, sizeof text_);
    std::memset(m_, 0, sizeof m_);
    std::memset(n_, 0, sizeof n_);
}

template <bool CHECK, typename Token>
bool NarrowPairLanes::put(const Token* pattern, std::size_t m, const Token* text, std::size_t n,
                          std::size_t* result) noexcept {
    // Both models are symmetric: the shorter side is the pattern.
    if (m > n) {
        std::swap(pattern, text);
        std::swap(m, n);
    }
    if (m == 0 || m > MAX_PATTERN || n > MAX_TEXT) {
        return false;
    }
    const std::size_t lane = used_;
    // Copied while checked: a refused pair's tokens lie in rows and
    // positions that the next pair of this lane overwrites or never reads.
    if constexpr (CHECK) {
        bool bad = false;
        for (std::size_t i = 0; i < m; ++i) {
            bad |= refused(pattern[i]);
            pattern_[lane][i] = static_cast<std::uint16_t>(pattern[i]);
        }
        for (std::size_t j = 0; j < n; ++j) {
            bad |= refused(text[j]);
            text_[lane][j] = static_cast<std::uint16_t>(text[j]);
        }
        if (bad) {
            return false;
        }
    } else {
        // Whole vectors of sixteen units: what they copy past either end
        // is masked off (rows) or comes after the lane's result (positions).
        static_assert(sizeof(Token) == sizeof(std::uint16_t), "units are copied as they are");
        std::memcpy(pattern_[lane], pattern, MAX_PATTERN * sizeof(Token));
        for (std::size_t j = 0; j < n; j += MAX_PATTERN) {
            std::memcpy(&text_[lane][j], text + j, MAX_PATTERN * sizeof(Token));
        }
    }
    m_[lane] = static_cast<std::uint16_t>(m);
    n_[lane] = static_cast<std::uint16_t>(n);
    result_[lane] = result;
    if (++used_ == LANES) {
        run();
    }
    return true;
}

template <typename Token>
bool NarrowPairLanes::add(const Token* ref, std::size_t ref_size, const Token* hyp, std::size_t hyp_size,
                          std::size_t* result) noexcept {
    return put<true>(ref, ref_size, hyp, hyp_size, result);
}

bool NarrowPairLanes::add_code_units(const char16_t* ref, std::size_t ref_size, const char16_t* hyp,
                                     std::size_t hyp_size, std::size_t* result) noexcept {
    return put<false>(ref, ref_size, hyp, hyp_size, result);
}

template bool NarrowPairLanes::add(const std::uint32_t*, std::size_t, const std::uint32_t*, std::size_t,
                                   std::size_t*) noexcept;
template bool NarrowPairLanes::add(const char16_t*, std::size_t, const char16_t*, std::size_t, std::size_t*) noexcept;

namespace {

typedef std::uint16_t Lanes16[NarrowPairLanes::LANES];
typedef std::uint16_t PatternRows[NarrowPairLanes::MAX_PATTERN];
typedef std::uint16_t TextRows[NarrowPairLanes::MAX_TEXT];

#if defined(__GNUC__) || defined(__clang__)

// Sixteen 16-bit lanes in one vector (AVX2 where the processor has it, two
// SSE2 halves otherwise).
typedef std::uint16_t U16x16 __attribute__((vector_size(32)));

// A vector from memory, written through a reference: a vector returned by
// value would pass differently in the two clones.
__attribute__((always_inline)) inline void load(U16x16& v, const std::uint16_t* from) noexcept {
    std::memcpy(&v, from, sizeof v);
}

// Interleaves within each 128-bit half, as the x86 unpack instructions do
// (and in one instruction each where they exist): of 16-bit elements, of
// pairs and of quadruples, from the low or the high quarter of each half.
#define __builtin_shufflevector(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
__attribute__((always_inline)) inline void low16(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26, 11, 27);
}
__attribute__((always_inline)) inline void high16(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30, 15, 31);
}
__attribute__((always_inline)) inline void low32(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 0, 1, 16, 17, 2, 3, 18, 19, 8, 9, 24, 25, 10, 11, 26, 27);
}
__attribute__((always_inline)) inline void high32(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 4, 5, 20, 21, 6, 7, 22, 23, 12, 13, 28, 29, 14, 15, 30, 31);
}
__attribute__((always_inline)) inline void low64(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
}
__attribute__((always_inline)) inline void high64(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
}
// The low halves of a and b, and their high halves.
__attribute__((always_inline)) inline void low_halves(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
}
__attribute__((always_inline)) inline void high_halves(U16x16& out, const U16x16& a, const U16x16& b) noexcept {
    out = __builtin_shufflevector(a, b, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
}

// Eight rows from `rows` (stride apart) transposed within each half: w[c]
// holds column c of the rows in its low half, column 8 + c in its high half.
__attribute__((always_inline)) inline void transpose_halves(const std::uint16_t* rows, std::size_t stride,
                                                            U16x16* w) noexcept {
    U16x16 r[8];
    for (std::size_t k = 0; k < 8; ++k) {
        load(r[k], rows + k * stride);
    }
    U16x16 t[8];
    for (std::size_t k = 0; k < 4; ++k) {
        low16(t[2 * k], r[2 * k], r[2 * k + 1]);
        high16(t[2 * k + 1], r[2 * k], r[2 * k + 1]);
    }
    // u[0..3]: columns 0-1, 2-3, 4-5, 6-7 of rows 0-3; u[4..7] of rows 4-7.
    U16x16 u[8];
    for (std::size_t k = 0; k < 2; ++k) {
        low32(u[4 * k], t[4 * k], t[4 * k + 2]);
        high32(u[4 * k + 1], t[4 * k], t[4 * k + 2]);
        low32(u[4 * k + 2], t[4 * k + 1], t[4 * k + 3]);
        high32(u[4 * k + 3], t[4 * k + 1], t[4 * k + 3]);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        low64(w[2 * k], u[k], u[k + 4]);
        high64(w[2 * k + 1], u[k], u[k + 4]);
    }
}

// out[c][l] = rows[l * stride + c] for 16 rows of 16 tokens: each half of
// the rows transposed in place, then the halves exchanged.
__attribute__((always_inline)) inline void transpose(const std::uint16_t* rows, std::size_t stride,
                                                     Lanes16* out) noexcept {
    U16x16 top[8];
    U16x16 bottom[8];
    transpose_halves(rows, stride, top);
    transpose_halves(rows + 8 * stride, stride, bottom);
    for (std::size_t c = 0; c < 8; ++c) {
        U16x16 low;
        U16x16 high;
        low_halves(low, top[c], bottom[c]);
        high_halves(high, top[c], bottom[c]);
        std::memcpy(out[c], &low, sizeof low);
        std::memcpy(out[8 + c], &high, sizeof high);
    }
}

// Every lane's final word, score (unit costs) or S (sorvik), taken at its
// own text's end, into out. `bottom_bits` and `row_masks` hold each lane's last row
// bit and row mask. Vectors never cross a call, so that the clones for each
// instruction set agree on how to pass them.
template <bool UNIT>
__attribute__((always_inline)) inline void advance(const PatternRows* pattern_rows, const TextRows* text_rows,
                                                   const std::uint16_t* m, const std::uint16_t* n,
                                                   const std::uint16_t* bottom_bits, const std::uint16_t* row_masks,
                                                   std::size_t rows, std::size_t steps, std::uint16_t* out) noexcept {
    alignas(32) Lanes16 pattern[NarrowPairLanes::MAX_PATTERN];
    alignas(32) Lanes16 text[NarrowPairLanes::MAX_TEXT];
    transpose(pattern_rows[0], NarrowPairLanes::MAX_PATTERN, pattern);
    for (std::size_t j = 0; j < steps; j += 16) {
        transpose(&text_rows[0][j], NarrowPairLanes::MAX_TEXT, &text[j]);
    }
    U16x16 bottom;
    U16x16 mask;
    U16x16 last;
    U16x16 score;
    load(bottom, bottom_bits);
    load(mask, row_masks);
    load(last, n);
    last -= 1;
    load(score, m);
    const U16x16 zero = {};
    WordColumn<U16x16> column;
    column.start(score);
    U16x16 taken = zero;
    for (std::size_t j = 0; j < steps; ++j) {
        U16x16 tokens;
        load(tokens, text[j]);
        // Two accumulators, so that the comparisons do not wait on one chain.
        U16x16 even = zero;
        U16x16 odd = zero;
        U16x16 bit = zero + 1;
        std::size_t i = 0;
        U16x16 row;
        for (; i + 1 < rows; i += 2) {
            load(row, pattern[i]);
            even |= reinterpret_cast<U16x16>(row == tokens) & bit;
            load(row, pattern[i + 1]);
            odd |= reinterpret_cast<U16x16>(row == tokens) & (bit + bit);
            bit <<= 2;
        }
        if (i < rows) {
            load(row, pattern[i]);
            even |= reinterpret_cast<U16x16>(row == tokens) & bit;
        }
        U16x16 eq = even | odd;
        eq &= mask;
        const U16x16 at_end = reinterpret_cast<U16x16>(last == static_cast<std::uint16_t>(j));
        column.step<UNIT>(eq, bottom);
        taken = select_where(at_end, column.value<UNIT>(), taken);
    }
    std::memcpy(out, &taken, sizeof taken);
}

#else

// Lane by lane, the same steps.
template <bool UNIT>
void advance(const PatternRows* pattern, const TextRows* text, const std::uint16_t* m, const std::uint16_t* n,
             const std::uint16_t* bottom_bits, const std::uint16_t* row_masks, std::size_t, std::size_t,
             std::uint16_t* out) noexcept {
    for (std::size_t l = 0; l < NarrowPairLanes::LANES; ++l) {
        WordColumn<std::uint16_t> column;
        column.start(m[l]);
        for (std::size_t j = 0; j < n[l]; ++j) {
            std::uint16_t eq = 0;
            for (std::size_t i = 0; i < m[l]; ++i) {
                eq |= static_cast<std::uint16_t>(pattern[l][i] == text[l][j]) << i;
            }
            eq &= row_masks[l];
            column.step<UNIT>(eq, bottom_bits[l]);
        }
        out[l] = column.value<UNIT>();
    }
}

#endif

SORVIK_VECTOR_CLONES void advance_unit(const PatternRows* pattern, const TextRows* text, const std::uint16_t* m,
                                       const std::uint16_t* n, const std::uint16_t* bottom,
                                       const std::uint16_t* rows_mask, std::size_t rows, std::size_t steps,
                                       std::uint16_t* out) noexcept {
    advance<true>(pattern, text, m, n, bottom, rows_mask, rows, steps, out);
}

SORVIK_VECTOR_CLONES void advance_indel(const PatternRows* pattern, const TextRows* text, const std::uint16_t* m,
                                        const std::uint16_t* n, const std::uint16_t* bottom,
                                        const std::uint16_t* rows_mask, std::size_t rows, std::size_t steps,
                                        std::uint16_t* out) noexcept {
    advance<false>(pattern, text, m, n, bottom, rows_mask, rows, steps, out);
}

}  // namespace

void NarrowPairLanes::run() noexcept {
    if (used_ == 0) {
        return;
    }
    // Free lanes run a pattern of one row against one position, whatever
    // their tokens, and report nowhere.
    std::size_t ignored = 0;
    for (std::size_t lane = used_; lane < LANES; ++lane) {
        m_[lane] = 1;
        n_[lane] = 1;
        result_[lane] = &ignored;
    }
    alignas(32) std::uint16_t bottom[LANES];
    alignas(32) std::uint16_t rows_mask[LANES];
    alignas(32) std::uint16_t taken[LANES];
    std::size_t rows = 0;
    std::size_t steps = 0;
    for (std::size_t l = 0; l < LANES; ++l) {
        bottom[l] = static_cast<std::uint16_t>(1u << (m_[l] - 1));
        rows_mask[l] = row_mask(m_[l]);
        rows = m_[l] > rows ? m_[l] : rows;
        steps = n_[l] > steps ? n_[l] : steps;
    }
    if (unit_) {
        advance_unit(pattern_, text_, m_, n_, bottom, rows_mask, rows, steps, taken);
    } else {
        advance_indel(pattern_, text_, m_, n_, bottom, rows_mask, rows, steps, taken);
    }
    for (std::size_t l = 0; l < used_; ++l) {
        std::size_t distance = taken[l];
        if (!unit_) {
            distance = m_[l] + n_[l] - 2 * popcount16(~std::uint32_t{taken[l]} & rows_mask[l]);
        }
        *result_[l] = distance > bound_ ? bound_ + 1 : distance;
    }
    used_ = 0;
}

}  // namespace sorvik::score
