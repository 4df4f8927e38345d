#pragma once

// The column step of the bit-parallel distances, written once for every word
// it runs on: a plain unsigned word (64 or 16 rows of one pair) or a GCC /
// Clang vector of such words (one pair per element, all advanced by the same
// instructions).
//
// Rows are pattern tokens, columns text tokens. Bit r of VP / VN says that
// the cell of row r + 1 exceeds / falls short of the one above it by one; bit
// r of the match mask EQ that pattern token r equals the column's token.
// - Unit costs: one text token turns VP and VN into those of the next column,
//   the addition carrying the effect of a match down the rows, through D0
//   (the cell equals its upper-left neighbour) and the horizontal
//   differences HP / HN (the cell exceeds / falls short of its left
//   neighbour by one). Rows past one word take three carries from the word
//   above: the addition's, and HP's and HN's shifted-out top bits.
// - Insertions and deletions only: S (bit r is 0 exactly when the longest
//   common subsequence gains a token at row r + 1) becomes
//   (S + (S & EQ)) | (S - (S & EQ)).
//
// Every function is forced inline, so that vectors never cross a call (the
// instruction-set clones of a caller would disagree on how to pass them)
// and constant carries fold away.

#include <cstdint>
#include <type_traits>

#if defined(__GNUC__) || defined(__clang__)
#define SORVIK_STEP_INLINE __attribute__((always_inline)) inline
#else
#define SORVIK_STEP_INLINE inline
#endif

namespace sorvik::score {

namespace step_detail {

// Rows in one element of Word.
template <typename Word>
constexpr int element_bits() noexcept {
    if constexpr (std::is_integral_v<Word>) {
        return static_cast<int>(8 * sizeof(Word));
    } else {
        return static_cast<int>(8 * sizeof(Word{}[0]));
    }
}

}  // namespace step_detail

// All ones in each element where `x` is not 0, 0 elsewhere: a comparison's
// result in the word's own type (a plain word is one element).
template <typename Word>
SORVIK_STEP_INLINE Word all_ones_where(Word x) noexcept {
    if constexpr (std::is_integral_v<Word>) {
        return static_cast<Word>(Word{0} - static_cast<Word>(x != 0));
    } else {
        return reinterpret_cast<Word>(x != 0);
    }
}

// 1 in each element where `a` is below `b`, 0 elsewhere.
template <typename Word>
SORVIK_STEP_INLINE Word one_where_below(Word a, Word b) noexcept {
    if constexpr (std::is_integral_v<Word>) {
        return static_cast<Word>(a < b);
    } else {
        return reinterpret_cast<Word>(a < b) & 1;
    }
}

// `value` in the elements where `where` is all ones, `kept` elsewhere.
template <typename Word>
SORVIK_STEP_INLINE Word select_where(Word where, Word value, Word kept) noexcept {
    return static_cast<Word>((kept & ~where) | (value & where));
}

// What passes from one word of rows to the word below in the same column:
// 0 or 1 in each element, HP's top bit inverted. A column's first word takes
// them from row 0, which grows by one per column (HP 1, HN 0).
template <typename Word>
struct StepCarries {
    Word not_hp = Word{};
    Word hn = Word{};
    Word add = Word{};
};

// The two bits per cell that a walk back needs: whether the diagonal step is
// optimal (the tokens match or the cell exceeds its upper-left neighbour),
// and HP (the cell exceeds its left neighbour).
template <typename Word>
struct WalkBits {
    Word diagonal;
    Word hp;
};

// What a unit-cost step found in its word, before the shift into the next
// column: HP and HN (the bottom row's bits tell its change) and the walk
// bits' inputs.
template <typename Word>
struct UnitStep {
    Word d0;
    Word hp;
    Word hn;
};

// Advances one word of rows by one text token of match mask `eq` under unit
// costs, taking the carries from the word above and leaving this word's for
// the word below.
template <typename Word>
SORVIK_STEP_INLINE UnitStep<Word> unit_step(Word eq, Word& vp, Word& vn, StepCarries<Word>& carries) noexcept {
    constexpr int TOP = step_detail::element_bits<Word>() - 1;
    const Word x = eq & vp;
    const Word sum1 = static_cast<Word>(x + vp);
    const Word sum = static_cast<Word>(sum1 + carries.add);
    const Word d0 = static_cast<Word>((sum ^ vp) | eq | vn);
    // HP and the shifted HP are kept inverted, so that the next VP waits on
    // fewer operations after d0: ~hp = ~vn & (d0 | vp), and
    // vp' = hn_shifted | ~(d0 | hp_shifted) = hn_shifted | (~d0 & ~hp_shifted).
    const Word not_hp = static_cast<Word>(~vn & (d0 | vp));
    const Word hn = static_cast<Word>(d0 & vp);
    const Word not_hp_shifted = static_cast<Word>((not_hp << 1) | carries.not_hp);
    const Word hn_shifted = static_cast<Word>((hn << 1) | carries.hn);
    vp = static_cast<Word>(hn_shifted | (~d0 & not_hp_shifted));
    vn = static_cast<Word>(d0 & ~not_hp_shifted);
    // A carry out of either addition: the sum wrapped below what it added.
    carries.add = static_cast<Word>(one_where_below(sum1, x) | one_where_below(sum, sum1));
    carries.not_hp = static_cast<Word>(not_hp >> TOP);
    carries.hn = static_cast<Word>(hn >> TOP);
    return {d0, static_cast<Word>(~not_hp), hn};
}

// The step of a pattern that fits one word: its carries come from row 0.
template <typename Word>
SORVIK_STEP_INLINE UnitStep<Word> unit_step(Word eq, Word& vp, Word& vn) noexcept {
    StepCarries<Word> carries;
    return unit_step(eq, vp, vn, carries);
}

// The walk bits of a step on match mask `eq`.
template <typename Word>
SORVIK_STEP_INLINE WalkBits<Word> walk_bits(Word eq, const UnitStep<Word>& step) noexcept {
    return {static_cast<Word>(eq | ~step.d0), step.hp};
}

// Advances one word of S by one text token of match mask `eq`, for
// insertions and deletions only; `carry` (0 or 1) comes from the word above
// and is replaced by this word's carry out, which is also returned: the
// gain of the longest common subsequence at the word's top bit.
template <typename Word>
SORVIK_STEP_INLINE Word indel_step(Word eq, Word& s, Word& carry) noexcept {
    const Word u = s & eq;
    const Word sum = static_cast<Word>(s + u);
    const Word total = static_cast<Word>(sum + carry);
    carry = static_cast<Word>(one_where_below(sum, s) | one_where_below(total, sum));
    s = static_cast<Word>(total | static_cast<Word>(s - u));
    return carry;
}

// The step of a pattern that fits one word: nothing carries into it.
template <typename Word>
SORVIK_STEP_INLINE void indel_step(Word eq, Word& s) noexcept {
    Word carry{};
    indel_step(eq, s, carry);
}

// One word of rows of one pattern (or one per element) against a text: its
// column state, and the bottom row's value under unit costs.
template <typename Word>
struct WordColumn {
    Word vp;
    Word vn;
    Word score;

    // Column 0 of a pattern whose bottom row holds `rows`: every vertical
    // difference +1.
    SORVIK_STEP_INLINE void start(Word rows) noexcept {
        vp = static_cast<Word>(~Word{});
        vn = Word{};
        score = rows;
    }

    // One text token of match mask `eq`; `bottom` holds the bottom row's bit.
    // UNIT: unit costs, the score follows the bottom row; otherwise
    // insertions and deletions only, vp holds S.
    template <bool UNIT>
    SORVIK_STEP_INLINE void step(Word eq, Word bottom) noexcept {
        if constexpr (UNIT) {
            const UnitStep<Word> s = unit_step(eq, vp, vn);
            // All ones is -1: the score rises where HP holds the bottom
            // row's bit and falls where HN does.
            score = static_cast<Word>(score - all_ones_where(static_cast<Word>(s.hp & bottom)));
            score = static_cast<Word>(score + all_ones_where(static_cast<Word>(s.hn & bottom)));
        } else {
            indel_step(eq, vp);
        }
    }

    // The word a result is read from: the score (UNIT) or S.
    template <bool UNIT>
    SORVIK_STEP_INLINE Word value() const noexcept {
        return UNIT ? score : vp;
    }
};

}  // namespace sorvik::score
