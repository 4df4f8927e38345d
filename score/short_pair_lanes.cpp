// Eight short pairs at once; see short_pair_lanes.hpp. The word steps are
// those of bit_parallel_step.hpp, on vectors of four 64-bit words.

#include "score/short_pair_lanes.hpp"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "matrix/vector_clones.hpp"
#include "score/bit_parallel_step.hpp"

namespace sorvik::score {

namespace {

inline std::size_t popcount64(std::uint64_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<std::size_t>(__builtin_popcountll(x));
#else
    std::size_t count = 0;
    for (; x != 0; x &= x - 1) {
        ++count;
    }
    return count;
#endif
}

// The match word of `token` against a pattern of up to 32 bytes, padded to
// 32: bit i set when pattern[i] equals the token (the padding's bits too).
inline std::uint64_t compare_word(const std::uint8_t* pattern, std::size_t blocks, std::uint8_t token) noexcept {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(token));
    std::uint64_t word = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(pattern)), wanted)));
    if (blocks > 1) {
        word |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(
                    _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16)), wanted))))
                << 16;
    }
    return word;
#else
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < blocks * 16; ++i) {
        word |= static_cast<std::uint64_t>(pattern[i] == token) << i;
    }
    return word;
#endif
}

// Copies the low bytes of count tokens and returns the bitwise or of the
// tokens, so that one test tells whether every token fitted a byte. The
// copy does not overlap the tokens, which spares the loop a runtime check.
template <typename Token>
inline std::uint32_t copy_bytes(const Token* __restrict from, std::size_t count, std::uint8_t* __restrict to) noexcept {
    std::uint32_t high = 0;
    for (std::size_t k = 0; k < count; ++k) {
        high |= from[k];
        to[k] = static_cast<std::uint8_t>(from[k]);
    }
    return high;
}

}  // namespace

// Beyond a text's end its lane reads whatever an earlier group left in its
// match words (0 at first): the lane goes on computing, but its result was
// taken at the text's end, so what it reads no longer matters.
ShortPairLanes::ShortPairLanes() noexcept {
    std::memset(eq_, 0, sizeof eq_);
    std::memset(pattern_, 0, sizeof pattern_);
    std::memset(text_, 0, sizeof text_);
    std::memset(masks_, 0, sizeof masks_);
}

template <typename Token>
bool ShortPairLanes::add(const Token* pattern, std::size_t m, const Token* text, std::size_t n,
                         std::size_t* result) noexcept {
    if (m == 0 || n == 0 || m > MAX_LENGTH || n > MAX_LENGTH) {
        return false;
    }
    // Both models are symmetric: the shorter side is the pattern, so that
    // more pairs take the comparisons.
    if (m > n) {
        std::swap(pattern, text);
        std::swap(m, n);
    }
    const std::size_t lane = used_;
    // Copied while checked; a refused pair's bytes are never read.
    if ((copy_bytes(text, n, text_[lane]) | copy_bytes(pattern, m, pattern_[lane])) >= 256) {
        return false;
    }
    m_[lane] = m;
    n_[lane] = n;
    result_[lane] = result;
    if (++used_ == LANES) {
        run();
    }
    return true;
}

namespace {

// The match words of a pattern of m <= 32 bytes, padded to 32, against each
// of the n text bytes, into words[j * stride]. The bytes past the pattern's
// end match too: their bits are cut off.
SORVIK_VECTOR_CLONES void compare_words(const std::uint8_t* pattern, std::size_t m, const std::uint8_t* text,
                                        std::size_t n, std::uint64_t* words, std::size_t stride) noexcept {
    const std::uint64_t rows = (std::uint64_t{1} << m) - 1;
    const std::size_t blocks = m <= 16 ? 1 : 2;
    for (std::size_t j = 0; j < n; ++j) {
        words[j * stride] = compare_word(pattern, blocks, text[j]) & rows;
    }
}

}  // namespace

void ShortPairLanes::fill_match_words(std::size_t lane) noexcept {
    const std::size_t m = m_[lane];
    const std::size_t n = n_[lane];
    const std::uint8_t* const pattern = pattern_[lane];
    const std::uint8_t* const text = text_[lane];
    if (m <= COMPARE_LENGTH) {
        compare_words(pattern, m, text, n, &eq_[0][lane], LANES);
        return;
    }
    for (std::size_t i = 0; i < m; ++i) {
        masks_[pattern[i]] |= std::uint64_t{1} << i;
    }
    for (std::size_t j = 0; j < n; ++j) {
        eq_[j][lane] = masks_[text[j]];
    }
    for (std::size_t i = 0; i < m; ++i) {
        masks_[pattern[i]] = 0;
    }
}

template bool ShortPairLanes::add(const std::uint32_t*, std::size_t, const std::uint32_t*, std::size_t,
                                  std::size_t*) noexcept;
template bool ShortPairLanes::add(const char16_t*, std::size_t, const char16_t*, std::size_t, std::size_t*) noexcept;

void ShortPairLanes::run() noexcept {
    if (used_ == 0) {
        return;
    }
    // Free lanes run a pattern of one row against one position, whatever
    // their match words hold, and report nowhere.
    std::size_t ignored = 0;
    for (std::size_t lane = 0; lane < used_; ++lane) {
        fill_match_words(lane);
    }
    for (std::size_t lane = used_; lane < LANES; ++lane) {
        m_[lane] = 1;
        n_[lane] = 1;
        result_[lane] = &ignored;
    }
    if (unit_) {
        run_lanes<true>();
    } else {
        run_lanes<false>();
    }
    for (std::size_t lane = 0; lane < used_; ++lane) {
        if (*result_[lane] > bound_) {
            *result_[lane] = bound_ + 1;
        }
    }
    used_ = 0;
}

namespace {

#if defined(__GNUC__) || defined(__clang__)

// Four 64-bit lanes in one vector: one instruction advances all four pairs
// (AVX2 where the processor has it, two SSE2 halves otherwise).
typedef std::uint64_t U64x4 __attribute__((vector_size(32)));

// Four lanes of one vector: their column, and the word each takes at its
// own text's end.
struct FourLanes {
    WordColumn<U64x4> column;
    U64x4 bottom;
    U64x4 last;
    U64x4 taken;

    __attribute__((always_inline)) inline void start(const std::size_t* m, const std::size_t* n) noexcept {
        column.start(U64x4{m[0], m[1], m[2], m[3]});
        bottom = U64x4{std::uint64_t{1} << (m[0] - 1), std::uint64_t{1} << (m[1] - 1), std::uint64_t{1} << (m[2] - 1),
                       std::uint64_t{1} << (m[3] - 1)};
        last = U64x4{n[0] - 1, n[1] - 1, n[2] - 1, n[3] - 1};
        taken = U64x4{0, 0, 0, 0};
    }

    template <bool UNIT>
    __attribute__((always_inline)) inline void step(U64x4 eq, std::size_t j) noexcept {
        const U64x4 at_end = reinterpret_cast<U64x4>(last == j);
        column.step<UNIT>(eq, bottom);
        taken = select_where(at_end, column.value<UNIT>(), taken);
    }
};

// The final words of all lanes, score (unit costs) or S (sorvik), each taken
// at its own text's end, into out. Two vectors advance side by side, so that
// the chain of one overlaps the other's. Vectors never cross a call, so
// that the clones for each instruction set agree on how to pass them.
template <bool UNIT>
__attribute__((always_inline)) inline void advance_lanes(const std::uint64_t (*eq)[ShortPairLanes::LANES],
                                                         const std::size_t* m, const std::size_t* n, std::size_t steps,
                                                         std::uint64_t* out) noexcept {
    FourLanes a;
    FourLanes b;
    a.start(m, n);
    b.start(m + 4, n + 4);
    for (std::size_t j = 0; j < steps; ++j) {
        U64x4 low;
        U64x4 high;
        std::memcpy(&low, &eq[j][0], sizeof low);
        std::memcpy(&high, &eq[j][4], sizeof high);
        a.step<UNIT>(low, j);
        b.step<UNIT>(high, j);
    }
    for (int l = 0; l < 4; ++l) {
        out[l] = a.taken[l];
        out[4 + l] = b.taken[l];
    }
}

SORVIK_VECTOR_CLONES void advance_unit_lanes(const std::uint64_t (*eq)[ShortPairLanes::LANES], const std::size_t* m,
                                             const std::size_t* n, std::size_t steps, std::uint64_t* out) noexcept {
    advance_lanes<true>(eq, m, n, steps, out);
}

SORVIK_VECTOR_CLONES void advance_indel_lanes(const std::uint64_t (*eq)[ShortPairLanes::LANES], const std::size_t* m,
                                              const std::size_t* n, std::size_t steps, std::uint64_t* out) noexcept {
    advance_lanes<false>(eq, m, n, steps, out);
}

#endif

}  // namespace

template <bool UNIT>
void ShortPairLanes::run_lanes() noexcept {
    std::size_t steps = 0;
    for (std::size_t l = 0; l < LANES; ++l) {
        steps = n_[l] > steps ? n_[l] : steps;
    }
    std::uint64_t taken[LANES];
#if defined(__GNUC__) || defined(__clang__)
    static_assert(LANES == 8, "eight lanes make two vectors");
    if (UNIT) {
        advance_unit_lanes(eq_, m_, n_, steps, taken);
    } else {
        advance_indel_lanes(eq_, m_, n_, steps, taken);
    }
#else
    // Lane by lane, the same steps.
    for (std::size_t l = 0; l < LANES; ++l) {
        const std::uint64_t bottom = std::uint64_t{1} << (m_[l] - 1);
        WordColumn<std::uint64_t> column;
        column.start(m_[l]);
        for (std::size_t j = 0; j < n_[l]; ++j) {
            column.step<UNIT>(eq_[j][l], bottom);
        }
        taken[l] = column.value<UNIT>();
    }
#endif
    for (std::size_t l = 0; l < LANES; ++l) {
        if (UNIT) {
            *result_[l] = static_cast<std::size_t>(taken[l]);
        } else {
            const std::size_t m = m_[l];
            const std::uint64_t rows = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
            *result_[l] = m + n_[l] - 2 * popcount64(~taken[l] & rows);
        }
    }
}

}  // namespace sorvik::score
