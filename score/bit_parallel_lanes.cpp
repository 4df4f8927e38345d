// Eight short pairs at once; see bit_parallel_lanes.hpp. The word steps are
// those of bit_parallel_levenshtein.cpp and bit_parallel_lcs.cpp, written
// out per lane.

#include "bit_parallel_lanes.hpp"

#include <cstring>

#include "matrix/vector_clones.hpp"

namespace sorvik::score {

namespace {

// A free lane reads this token.
constexpr std::uint32_t PAD = 0;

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

}  // namespace

// Beyond a text's end its lane reads whatever an earlier group left there
// (0 at first): the lane goes on computing, but its result was taken at the
// text's end, so what it reads no longer matters.
ShortPairLanes::ShortPairLanes() noexcept {
    std::memset(masks_, 0, sizeof masks_);
    std::memset(text_, 0, sizeof text_);
}

template <typename Token>
bool ShortPairLanes::add(const Token* pattern, std::size_t m, const Token* text, std::size_t n,
                         std::size_t* result) noexcept {
    if (m == 0 || n == 0 || m > MAX_LENGTH || n > MAX_LENGTH) {
        return false;
    }
    const std::size_t lane = used_;
    // Copied while checked, cut to a byte so that every entry stays a valid
    // index of the masks even when the pair is refused; the masks are set
    // only for a pair that fits.
    std::uint32_t high = 0;
    std::uint16_t* const lane_text = text_[lane];
    for (std::size_t j = 0; j < n; ++j) {
        high |= text[j];
        lane_text[j] = static_cast<std::uint16_t>(text[j] & 0xFF);
    }
    std::uint16_t* const lane_pattern = pattern_[lane];
    for (std::size_t i = 0; i < m; ++i) {
        high |= pattern[i];
        lane_pattern[i] = static_cast<std::uint16_t>(pattern[i] & 0xFF);
    }
    if (high >= 256) {
        return false;
    }
    std::uint64_t* const masks = masks_[lane];
    for (std::size_t i = 0; i < m; ++i) {
        masks[lane_pattern[i]] |= std::uint64_t{1} << i;
    }
    m_[lane] = m;
    n_[lane] = n;
    result_[lane] = result;
    if (++used_ == LANES) {
        run();
    }
    return true;
}

template bool ShortPairLanes::add(const std::uint32_t*, std::size_t, const std::uint32_t*, std::size_t,
                                  std::size_t*) noexcept;
template bool ShortPairLanes::add(const char16_t*, std::size_t, const char16_t*, std::size_t, std::size_t*) noexcept;

void ShortPairLanes::run() noexcept {
    if (used_ == 0) {
        return;
    }
    // Free lanes run an empty pattern of one row against the padding, and
    // report nowhere.
    std::size_t ignored = 0;
    for (std::size_t lane = used_; lane < LANES; ++lane) {
        m_[lane] = 1;
        n_[lane] = 1;
        result_[lane] = &ignored;
        text_[lane][0] = PAD;
    }
    if (unit_) {
        run_lanes<true>();
    } else {
        run_lanes<false>();
    }
    for (std::size_t lane = 0; lane < used_; ++lane) {
        for (std::size_t i = 0; i < m_[lane]; ++i) {
            masks_[lane][pattern_[lane][i]] = 0;
        }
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

// Four lanes of one vector: their state, and their step for one text
// position (unit costs: score and vertical differences; sorvik: S in vp).
struct FourLanes {
    U64x4 vp;
    U64x4 vn;
    U64x4 bottom;
    U64x4 score;
    U64x4 last;
    U64x4 taken;

    __attribute__((always_inline)) inline void start(const std::size_t* m, const std::size_t* n) noexcept {
        constexpr std::uint64_t ONES = ~std::uint64_t{0};
        vp = U64x4{ONES, ONES, ONES, ONES};
        vn = U64x4{0, 0, 0, 0};
        bottom = U64x4{std::uint64_t{1} << (m[0] - 1), std::uint64_t{1} << (m[1] - 1), std::uint64_t{1} << (m[2] - 1),
                       std::uint64_t{1} << (m[3] - 1)};
        score = U64x4{m[0], m[1], m[2], m[3]};
        last = U64x4{n[0] - 1, n[1] - 1, n[2] - 1, n[3] - 1};
        taken = U64x4{0, 0, 0, 0};
    }

    template <bool UNIT>
    __attribute__((always_inline)) inline void step(U64x4 eq, std::size_t j) noexcept {
        const U64x4 at_end = reinterpret_cast<U64x4>(last == j);
        if (UNIT) {
            const U64x4 d0 = (((eq & vp) + vp) ^ vp) | eq | vn;
            U64x4 hp = vn | ~(d0 | vp);
            const U64x4 hn = d0 & vp;
            // A true comparison is all ones, that is -1.
            score -= reinterpret_cast<U64x4>((hp & bottom) != 0);
            score += reinterpret_cast<U64x4>((hn & bottom) != 0);
            hp = (hp << 1) | 1;
            vp = (hn << 1) | ~(d0 | hp);
            vn = hp & d0;
            taken = (taken & ~at_end) | (score & at_end);
        } else {
            const U64x4 u = vp & eq;
            vp = (vp + u) | (vp - u);
            taken = (taken & ~at_end) | (vp & at_end);
        }
    }
};

// The final words of all lanes, score (unit costs) or S (sorvik), each taken
// at its own text's end, into out. Two vectors advance side by side, so that
// the chain of one overlaps the other's. Vectors never cross a call, so
// that the clones for each instruction set agree on how to pass them.
template <bool UNIT>
__attribute__((always_inline)) inline void advance_lanes(const std::uint64_t (*masks)[256],
                                                         const std::uint16_t (*text)[64], const std::size_t* m,
                                                         const std::size_t* n, std::size_t steps,
                                                         std::uint64_t* out) noexcept {
    FourLanes a;
    FourLanes b;
    a.start(m, n);
    b.start(m + 4, n + 4);
    for (std::size_t j = 0; j < steps; ++j) {
        a.step<UNIT>(U64x4{masks[0][text[0][j]], masks[1][text[1][j]], masks[2][text[2][j]], masks[3][text[3][j]]}, j);
        b.step<UNIT>(U64x4{masks[4][text[4][j]], masks[5][text[5][j]], masks[6][text[6][j]], masks[7][text[7][j]]}, j);
    }
    for (int l = 0; l < 4; ++l) {
        out[l] = a.taken[l];
        out[4 + l] = b.taken[l];
    }
}

SORVIK_VECTOR_CLONES void advance_unit_lanes(const std::uint64_t (*masks)[256], const std::uint16_t (*text)[64],
                                             const std::size_t* m, const std::size_t* n, std::size_t steps,
                                             std::uint64_t* out) noexcept {
    advance_lanes<true>(masks, text, m, n, steps, out);
}

SORVIK_VECTOR_CLONES void advance_indel_lanes(const std::uint64_t (*masks)[256], const std::uint16_t (*text)[64],
                                              const std::size_t* m, const std::size_t* n, std::size_t steps,
                                              std::uint64_t* out) noexcept {
    advance_lanes<false>(masks, text, m, n, steps, out);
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
        advance_unit_lanes(masks_, text_, m_, n_, steps, taken);
    } else {
        advance_indel_lanes(masks_, text_, m_, n_, steps, taken);
    }
#else
    // Lane by lane, the same steps.
    for (std::size_t l = 0; l < LANES; ++l) {
        std::uint64_t vp = ~std::uint64_t{0};
        std::uint64_t vn = 0;
        const std::uint64_t bottom = std::uint64_t{1} << (m_[l] - 1);
        std::uint64_t score = m_[l];
        for (std::size_t j = 0; j < n_[l]; ++j) {
            const std::uint64_t eq = masks_[l][text_[l][j]];
            if (UNIT) {
                const std::uint64_t d0 = (((eq & vp) + vp) ^ vp) | eq | vn;
                std::uint64_t hp = vn | ~(d0 | vp);
                const std::uint64_t hn = d0 & vp;
                score += (hp & bottom) != 0;
                score -= (hn & bottom) != 0;
                hp = (hp << 1) | 1;
                vp = (hn << 1) | ~(d0 | hp);
                vn = hp & d0;
            } else {
                const std::uint64_t u = vp & eq;
                vp = (vp + u) | (vp - u);
            }
        }
        taken[l] = UNIT ? score : vp;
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
