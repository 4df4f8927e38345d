// The alignment of two token sequences by bit-parallel columns (one bit per
// hypothesis position) inside a band of diagonals, walked back from the end.
//
// Columns are reference prefixes j = 0..m, rows hypothesis prefixes i =
// 0..n, cell [i][j] the distance of the first j reference tokens to the first
// i hypothesis tokens. Each column keeps the vertical differences of its
// cells as two bit vectors (VP: +1, VN: -1), and a column step computes from
// them, with the match mask of reference token j, whether each cell equals
// its upper-left neighbour (D0) and whether it exceeds its left neighbour by
// one (HP). Those two bits per cell are all the walk needs:
// - MATCH or SUBSTITUTE when the tokens are equal or the cell does not equal
//   its upper-left neighbour (then it is one more, the diagonal is optimal);
// - otherwise DELETE when the cell is one more than its left neighbour;
// - otherwise INSERT.
// This is the order of the backtrace codes' walk: a diagonal step is optimal
// exactly when the tokens match or the cell is one above its diagonal
// neighbour, a deletion exactly when it is one above its left neighbour.
//
// Band. A path through cell [i][j] costs at least |i - j| + |(n - i) - (m - j)|,
// so every path of cost at most k stays on the diagonals where that bound is at
// most k. The columns are computed on the 64-row words that cover those
// diagonals; cells outside are taken as reached by real paths (a deletion
// above the band, insertions below it), so every computed value is the cost of
// some path and never below the distance of its cell. A cell on an optimal
// path of cost at most k has its optimal prefix path inside the band and is
// therefore exact, and a neighbour that is not an optimal predecessor can only
// look worse, so the walk takes the same steps as over the full matrix. When
// the value at the end is at most k, it is the distance and the band holds
// every optimal path; otherwise k doubles. That value is the cost of a real
// path in any case, so once it is below twice k it bounds the distance and
// the walk runs on its band, with no further search.
//
// Memory. The two bits of every band cell are kept for a run of columns up to
// a fixed budget. A longer band is computed once, keeping the column state at
// the start of each run, and then run by run from the last, each recomputed
// from its saved state and walked; the walk leaves a run at its first column.
// When the saved states would pass their own budget, the runs are cut in
// levels (see walk_range).

#include "score/error_rate_alignment.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "score/bit_parallel_step.hpp"
#include "score/equality_masks.hpp"

namespace sorvik::score {

namespace {

constexpr std::size_t UNBOUNDED = std::numeric_limits<std::size_t>::max();

int popcount(std::uint64_t x) { return __builtin_popcountll(x); }

struct WordRange {
    std::size_t first;
    std::size_t last;
};

// The 64-row words of column j that cover the diagonals of paths costing at
// most k; both ends never decrease from one column to the next.
class Band {
public:
    Band(std::size_t m, std::size_t n, std::size_t k) : last_word_((n - 1) / 64) {
        if (k == UNBOUNDED || k >= m + n) {
            full_ = true;
            return;
        }
        const std::int64_t delta = static_cast<std::int64_t>(n) - static_cast<std::int64_t>(m);
        const std::int64_t slack = (static_cast<std::int64_t>(k) - (delta < 0 ? -delta : delta)) / 2;
        low_ = std::min<std::int64_t>(0, delta) - slack;
        high_ = std::max<std::int64_t>(0, delta) + slack;
        n_ = static_cast<std::int64_t>(n);
    }

    WordRange at(std::size_t j) const {
        if (full_) return {0, last_word_};
        const std::int64_t column = static_cast<std::int64_t>(j);
        const std::int64_t lo = std::max<std::int64_t>(1, column + low_);
        const std::int64_t hi = std::min<std::int64_t>(n_, std::max<std::int64_t>(1, column + high_));
        return {static_cast<std::size_t>(lo - 1) / 64, static_cast<std::size_t>(hi - 1) / 64};
    }

private:
    std::size_t last_word_;
    bool full_ = false;
    std::int64_t low_ = 0;
    std::int64_t high_ = 0;
    std::int64_t n_ = 0;
};

// The vertical differences of the current column on all words, the first
// word of its band, and the value of the cell just above that word.
struct ColumnState {
    std::vector<std::uint64_t> vp;
    std::vector<std::uint64_t> vn;
    std::size_t first = 0;
    std::int64_t top = 0;
};

// Column 0: cell [i][0] = i, every vertical difference +1.
ColumnState first_column(std::size_t words, WordRange band) {
    ColumnState s;
    s.vp.assign(words, ~std::uint64_t{0});
    s.vn.assign(words, 0);
    s.first = band.first;
    s.top = static_cast<std::int64_t>(band.first * 64);
    return s;
}

// Advances words first..last of a column by one reference token whose match
// masks are `eq`, the carries entering the first word as from the cell
// above it (+1, reached from its left neighbour). With STORE, writes the
// walk's two bits (diagonal, HP) of each word to `stored`. Plain pointers,
// so that the stores of walk bits, of the same type, are not taken to alias
// the column's vectors.
template <bool STORE>
SORVIK_STEP_INLINE void advance_words(std::uint64_t* __restrict vps, std::uint64_t* __restrict vns,
                                      const std::uint64_t* __restrict eq, std::size_t first, std::size_t last,
                                      std::uint64_t* __restrict stored) {
    StepCarries<std::uint64_t> carries;
    for (std::size_t w = first; w <= last; ++w) {
        const std::uint64_t e = eq[w];
        std::uint64_t vp = vps[w];
        std::uint64_t vn = vns[w];
        const UnitStep<std::uint64_t> step = unit_step(e, vp, vn, carries);
        if constexpr (STORE) {
            const WalkBits<std::uint64_t> bits = walk_bits(e, step);
            stored[0] = bits.diagonal;
            stored[1] = bits.hp;
            stored += 2;
        }
        vps[w] = vp;
        vns[w] = vn;
    }
}

// Advances the state by one column, whose band is `band` and match masks
// `eq`. With `stored`, writes the walk's two bits (diagonal, HP) of each band
// word there.
void step_column(ColumnState& s, const std::uint64_t* eq, WordRange band, std::uint64_t* stored) {
    while (s.first < band.first) {
        s.top += popcount(s.vp[s.first]) - popcount(s.vn[s.first]);
        ++s.first;
    }
    // Above the band the cell is reached from its left neighbour: +1.
    s.top += 1;
    if (stored != nullptr) {
        advance_words<true>(s.vp.data(), s.vn.data(), eq, band.first, band.last, stored);
    } else {
        advance_words<false>(s.vp.data(), s.vn.data(), eq, band.first, band.last, nullptr);
    }
}

// Cell [n][m] of the final state.
std::size_t last_cell(const ColumnState& s, std::size_t n) {
    std::int64_t value = s.top;
    const std::size_t last = (n - 1) / 64;
    for (std::size_t w = s.first; w <= last; ++w) {
        std::uint64_t keep = ~std::uint64_t{0};
        if (w == last && n % 64 != 0) keep = (std::uint64_t{1} << (n % 64)) - 1;
        value += popcount(s.vp[w] & keep) - popcount(s.vn[w] & keep);
    }
    return static_cast<std::size_t>(value);
}

// Counts one step of the walk and, with keep_ops, keeps it.
void count(EditScript& script, EditOp op, bool keep_ops) {
    switch (op) {
        case EditOp::MATCH: ++script.counts.hits; break;
        case EditOp::SUBSTITUTE: ++script.counts.substitutions; break;
        case EditOp::DELETE: ++script.counts.deletions; break;
        case EditOp::INSERT: ++script.counts.insertions; break;
    }
    if (keep_ops) script.ops.push_back(op);
}

// One step of the walk back from [i][j], by the walk bits of the word of
// column j that holds row i: MATCH or SUBSTITUTE when the diagonal is
// optimal, otherwise DELETE when the cell exceeds its left neighbour,
// otherwise INSERT.
inline void walk_step(const std::uint64_t* cell, const std::int32_t* ref, const std::int32_t* hyp, std::size_t& i,
                      std::size_t& j, EditScript& script, bool keep_ops) {
    const unsigned bit = static_cast<unsigned>((i - 1) % 64);
    if ((cell[0] >> bit) & 1) {
        count(script, ref[j - 1] == hyp[i - 1] ? EditOp::MATCH : EditOp::SUBSTITUTE, keep_ops);
        --i;
        --j;
    } else if ((cell[1] >> bit) & 1) {
        count(script, EditOp::DELETE, keep_ops);
        --j;
    } else {
        count(script, EditOp::INSERT, keep_ops);
        --i;
    }
}

class Aligner {
public:
    Aligner(const std::int32_t* ref, std::size_t m, const std::int32_t* hyp, std::size_t n, bool keep_ops,
            const AlignmentTuning& tuning)
        : ref_(ref), m_(m), hyp_(hyp), n_(n), keep_ops_(keep_ops), tuning_(tuning),
          masks_(hyp, n, tuning.dense_mask_bytes) {}

    // Walks from [n][m] until row 0 or column 0, counting into `script` and
    // appending its steps (last first); returns where the walk stopped.
    std::pair<std::size_t, std::size_t> run(EditScript& script) {
        script_ = &script;
        const std::size_t k = n_ <= tuning_.full_band_rows ? UNBOUNDED : distance_bound();
        return walk_band(Band(m_, n_, k));
    }

private:
    // A bound on the distance for the band of the walk: bands double until
    // the end cell is inside (its value is then the distance). A band that
    // misses still gives the cost of a real path, an upper bound of the
    // distance; when it is below the next band's bound, it is the bound.
    // UNBOUNDED once a band would cover half the rows, when the full columns
    // cost little more than another band and need no check.
    std::size_t distance_bound() {
        const std::size_t difference = m_ > n_ ? m_ - n_ : n_ - m_;
        std::size_t k = difference + 256;
        for (;;) {
            if (2 * k >= n_) return UNBOUNDED;
            const Band band(m_, n_, k);
            ColumnState s = first_column(masks_.words(), band.at(0));
            for (std::size_t j = 1; j <= m_; ++j) {
                const WordRange r = band.at(j);
                step_column(s, masks_.row(ref_[j - 1], r.first, r.last), r, nullptr);
            }
            const std::size_t cost = last_cell(s, n_);
            if (cost <= 2 * k) return cost;
            k *= 2;
        }
    }

    std::pair<std::size_t, std::size_t> walk_band(const Band& band) {
        std::size_t i = n_;
        std::size_t j = m_;
        walk_range(first_column(masks_.words(), band.at(0)), band, 0, m_, i, j);
        return {i, j};
    }

    // Walks from [i][m_ or the range's end] back to column `start` or row 0,
    // given the state at `start`. A range whose walk bits fit the budget is
    // filled and walked; a larger one is cut into pieces (as many as the
    // budget of saved states allows, each within the bits budget if it can
    // be), computed once to save the state at each cut, and walked piece by
    // piece from the last, each the same way. The saved states of one level
    // stay within their budget and the levels shrink geometrically, so memory
    // stays linear for any size; each level costs one more pass over its range.
    void walk_range(ColumnState state, const Band& band, std::size_t start, std::size_t end, std::size_t& i,
                    std::size_t& j) {
        std::size_t total = 0;
        std::size_t widest = 1;
        for (std::size_t c = start + 1; c <= end; ++c) {
            const WordRange r = band.at(c);
            total += r.last - r.first + 1;
            widest = std::max(widest, r.last - r.first + 1);
        }
        if (2 * total <= tuning_.stored_words_budget || end - start <= 1) {
            fill_run(state, band, start, end);
            walk_run(start, i, j);
            return;
        }
        const std::size_t wanted = (2 * total + tuning_.stored_words_budget - 1) / tuning_.stored_words_budget;
        const std::size_t affordable = std::max<std::size_t>(2, tuning_.saved_state_words / (2 * widest));
        const std::size_t pieces = std::min({wanted, affordable, end - start});
        // Cuts after about total / pieces words each: piece p is (cuts[p], cuts[p + 1]].
        std::vector<std::size_t> cuts{start};
        std::vector<ColumnState> saved;
        const ColumnState first = state;
        std::size_t filled = 0;
        for (std::size_t c = start + 1; c < end && cuts.size() < pieces; ++c) {
            const WordRange r = band.at(c);
            step_column(state, masks_.row(ref_[c - 1], r.first, r.last), r, nullptr);
            filled += r.last - r.first + 1;
            // At least one cut, so that every piece is shorter than the range.
            if (filled * pieces >= total * cuts.size() || (c + 1 == end && cuts.size() == 1)) {
                cuts.push_back(c);
                saved.push_back(copy_band(state, r));
            }
        }
        cuts.push_back(end);
        for (std::size_t piece = cuts.size() - 1; piece-- > 0 && i > 0 && j > 0;) {
            ColumnState at = piece == 0 ? first : std::move(saved[piece - 1]);
            if (piece > 0) restore_below(at, band.at(cuts[piece]));
            walk_range(std::move(at), band, cuts[piece], cuts[piece + 1], i, j);
        }
    }

    // A copy of the state's band words; the words below it start as column 0
    // left them (+1 each) when the state is restored.
    static ColumnState copy_band(const ColumnState& s, WordRange r) {
        ColumnState copy;
        copy.vp.assign(s.vp.begin() + static_cast<std::ptrdiff_t>(r.first),
                       s.vp.begin() + static_cast<std::ptrdiff_t>(r.last + 1));
        copy.vn.assign(s.vn.begin() + static_cast<std::ptrdiff_t>(r.first),
                       s.vn.begin() + static_cast<std::ptrdiff_t>(r.last + 1));
        copy.first = s.first;
        copy.top = s.top;
        return copy;
    }

    void restore_below(ColumnState& state, WordRange r) const {
        std::vector<std::uint64_t> vp(masks_.words(), ~std::uint64_t{0});
        std::vector<std::uint64_t> vn(masks_.words(), 0);
        std::copy(state.vp.begin(), state.vp.end(), vp.begin() + static_cast<std::ptrdiff_t>(r.first));
        std::copy(state.vn.begin(), state.vn.end(), vn.begin() + static_cast<std::ptrdiff_t>(r.first));
        state.vp = std::move(vp);
        state.vn = std::move(vn);
    }

    // Computes columns start + 1 .. end from the state at `start`, keeping
    // their walk bits.
    void fill_run(ColumnState& s, const Band& band, std::size_t start, std::size_t end) {
        run_first_.clear();
        run_last_.clear();
        run_offset_.clear();
        std::size_t total = 0;
        for (std::size_t j = start + 1; j <= end; ++j) {
            const WordRange r = band.at(j);
            run_first_.push_back(r.first);
            run_last_.push_back(r.last);
            run_offset_.push_back(total);
            total += 2 * (r.last - r.first + 1);
        }
        bits_.resize(total);
        for (std::size_t j = start + 1; j <= end; ++j) {
            const WordRange r = band.at(j);
            step_column(s, masks_.row(ref_[j - 1], r.first, r.last), r, bits_.data() + run_offset_[j - start - 1]);
        }
        run_start_ = start;
    }

    // Walks back from [i][j] until column `start` or row 0.
    void walk_run(std::size_t start, std::size_t& i, std::size_t& j) {
        while (j > start && i > 0) {
            const std::size_t column = j - run_start_ - 1;
            const std::size_t word = (i - 1) / 64;
            if (word < run_first_[column] || word > run_last_[column]) {
                throw std::logic_error("alignment walk left the band");
            }
            walk_step(bits_.data() + run_offset_[column] + 2 * (word - run_first_[column]), ref_, hyp_, i, j, *script_,
                      keep_ops_);
        }
    }

    const std::int32_t* ref_;
    std::size_t m_;
    const std::int32_t* hyp_;
    std::size_t n_;
    bool keep_ops_;
    AlignmentTuning tuning_;
    EqualityMasks masks_;
    EditScript* script_ = nullptr;
    std::vector<std::uint64_t> bits_;
    std::vector<std::size_t> run_first_;
    std::vector<std::size_t> run_last_;
    std::vector<std::size_t> run_offset_;
    std::size_t run_start_ = 0;
};

// Hypotheses of up to SHORT_WORDS 64-row words (at most 512 tokens): the
// full columns in fixed arrays, the match masks from an open-addressing table
// on the stack, the walk bits 2 x words words a column in one allocation.
// The same column step as step_column, without the band.
constexpr std::size_t SHORT_WORDS = 8;

// The match rows of a short hypothesis: an open-addressing table of its
// distinct tokens, each with its row of `words` match masks in `masks`, and
// a zero row first for tokens it does not hold.
class ShortMatchRows {
public:
    // `masks` holds words * (n + 1) zero words.
    ShortMatchRows(const std::int32_t* hyp, std::size_t n, std::size_t words, std::uint64_t* masks)
        : words_(words), masks_(masks) {
        // A table of at least twice n slots, so short texts clear little.
        while (slots_ < 2 * n) {
            slots_ *= 2;
            --shift_;
        }
        std::fill(used_, used_ + slots_, false);
        std::size_t rows = 1;
        for (std::size_t p = 0; p < n; ++p) {
            const std::size_t i = slot_of(hyp[p]);
            if (!used_[i]) {
                used_[i] = true;
                keys_[i] = hyp[p];
                row_of_[i] = static_cast<std::uint16_t>(rows++);
            }
            masks_[row_of_[i] * words_ + p / 64] |= std::uint64_t{1} << (p % 64);
        }
    }

    const std::uint64_t* row(std::int32_t token) const {
        const std::size_t i = slot_of(token);
        return masks_ + (used_[i] ? row_of_[i] : 0) * words_;
    }

private:
    static constexpr std::size_t MAX_SLOTS = 1024;  // twice the most distinct tokens

    // The slot that holds `key`, or the free one where it would go.
    std::size_t slot_of(std::int32_t key) const {
        std::size_t i = static_cast<std::size_t>((static_cast<std::uint32_t>(key) * 0x9E3779B1u) >> shift_);
        while (used_[i] && keys_[i] != key) i = (i + 1) & (slots_ - 1);
        return i;
    }

    std::size_t words_;
    std::uint64_t* masks_;
    unsigned shift_ = 32 - 4;
    std::size_t slots_ = 16;
    std::int32_t keys_[MAX_SLOTS];
    std::uint16_t row_of_[MAX_SLOTS];
    bool used_[MAX_SLOTS];
};

// Computes the full columns 1..m, writing their walk bits (2 x words words a
// column) to `bits`.
void fill_short_columns(const std::int32_t* ref, std::size_t m, const ShortMatchRows& rows, std::size_t words,
                        std::uint64_t* bits) {
    std::uint64_t vps[SHORT_WORDS];
    std::uint64_t vns[SHORT_WORDS];
    for (std::size_t w = 0; w < words; ++w) {
        vps[w] = ~std::uint64_t{0};
        vns[w] = 0;
    }
    for (std::size_t j = 0; j < m; ++j) {
        advance_words<true>(vps, vns, rows.row(ref[j]), 0, words - 1, bits);
        bits += 2 * words;
    }
}

std::pair<std::size_t, std::size_t> walk_short(const std::int32_t* ref, std::size_t m, const std::int32_t* hyp,
                                               std::size_t n, EditScript& script, bool keep_ops) {
    const std::size_t words = (n + 63) / 64;
    // One allocation: the match rows, then the walk bits.
    std::vector<std::uint64_t> storage(words * (n + 1) + 2 * words * m, 0);
    const ShortMatchRows rows(hyp, n, words, storage.data());
    std::uint64_t* bits = storage.data() + words * (n + 1);
    fill_short_columns(ref, m, rows, words, bits);
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 && j > 0) {
        walk_step(bits + 2 * ((j - 1) * words + (i - 1) / 64), ref, hyp, i, j, script, keep_ops);
    }
    return {i, j};
}

}  // namespace

// Common ends. When the last tokens are equal the walk matches them (the
// cell then always equals its diagonal neighbour), so a common suffix is q
// matches and the walk goes on from [n - q][m - q] over the same values. A
// common prefix P of length p leaves every cell [i][j] with i, j >= p the
// value of the pair without it (adding an equal first token changes no
// distance), so the walk over the rest is the same until it reaches row p or
// column p. From [p][j], j >= p, every cell [i][j'] it can reach has the value
// j' - i: the diagonal is optimal only for equal tokens and the deletion
// always, so it matches where the tokens are equal and deletes otherwise;
// from [i][p] likewise with insertions.
EditScript align_tokens(const std::int32_t* ref, std::size_t m, const std::int32_t* hyp, std::size_t n, bool keep_ops,
                        const AlignmentTuning& tuning) {
    if (std::uint64_t{m} >= (std::uint64_t{1} << 32) || std::uint64_t{n} >= (std::uint64_t{1} << 32)) {
        throw std::length_error("token sequences of 2^32 tokens or more are not supported");
    }
    std::size_t prefix = 0;
    while (prefix < m && prefix < n && ref[prefix] == hyp[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < m - prefix && suffix < n - prefix && ref[m - 1 - suffix] == hyp[n - 1 - suffix]) ++suffix;
    EditScript script;
    if (keep_ops) script.ops.reserve(m + n);
    for (std::size_t k = 0; k < suffix; ++k) count(script, EditOp::MATCH, keep_ops);
    const std::size_t core_m = m - prefix - suffix;
    const std::size_t core_n = n - prefix - suffix;
    std::pair<std::size_t, std::size_t> stop{core_n, core_m};
    if (core_m > 0 && core_n > 0) {
        const std::size_t short_words = (core_n + 63) / 64;
        if (core_n <= SHORT_WORDS * 64 && core_n <= tuning.full_band_rows &&
            2 * short_words * core_m <= tuning.stored_words_budget) {
            stop = walk_short(ref + prefix, core_m, hyp + prefix, core_n, script, keep_ops);
        } else {
            stop = Aligner(ref + prefix, core_m, hyp + prefix, core_n, keep_ops, tuning).run(script);
        }
    }
    std::size_t i = stop.first + prefix;
    std::size_t j = stop.second + prefix;
    while (i > 0 && j > 0) {
        if (ref[j - 1] == hyp[i - 1]) {
            count(script, EditOp::MATCH, keep_ops);
            --i;
            --j;
        } else if (j > i) {
            count(script, EditOp::DELETE, keep_ops);
            --j;
        } else {
            count(script, EditOp::INSERT, keep_ops);
            --i;
        }
    }
    for (; j > 0; --j) count(script, EditOp::DELETE, keep_ops);
    for (; i > 0; --i) count(script, EditOp::INSERT, keep_ops);
    if (keep_ops) std::reverse(script.ops.begin(), script.ops.end());
    return script;
}

}  // namespace sorvik::score
