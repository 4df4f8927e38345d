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
// every optimal path; otherwise k doubles. The walk then runs on the band of
// the distance itself.
//
// Memory. The two bits of every band cell are kept for a run of columns up to
// a fixed budget. A longer band is computed once, keeping the column state at
// the start of each run, and then run by run from the last, each recomputed
// from its saved state and walked; the walk leaves a run at its first column.

#include "score/token_alignment.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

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
    std::uint64_t hp_carry = 1;
    std::uint64_t hn_carry = 0;
    std::uint64_t add_carry = 0;
    for (std::size_t w = band.first; w <= band.last; ++w) {
        const std::uint64_t e = eq[w];
        const std::uint64_t vp = s.vp[w];
        const std::uint64_t vn = s.vn[w];
        const std::uint64_t x = e & vp;
        const std::uint64_t sum1 = x + vp;
        const std::uint64_t sum = sum1 + add_carry;
        add_carry = (sum1 < x || sum < sum1) ? 1 : 0;
        const std::uint64_t d0 = (sum ^ vp) | e | vn;
        const std::uint64_t hp = vn | ~(d0 | vp);
        const std::uint64_t hn = vp & d0;
        if (stored != nullptr) {
            stored[0] = e | ~d0;
            stored[1] = hp;
            stored += 2;
        }
        const std::uint64_t hp_shifted = (hp << 1) | hp_carry;
        const std::uint64_t hn_shifted = (hn << 1) | hn_carry;
        hp_carry = hp >> 63;
        hn_carry = hn >> 63;
        s.vp[w] = hn_shifted | ~(d0 | hp_shifted);
        s.vn[w] = hp_shifted & d0;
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

class Aligner {
public:
    Aligner(const std::int32_t* ref, std::size_t m, const std::int32_t* hyp, std::size_t n, bool keep_ops,
            const AlignmentTuning& tuning)
        : ref_(ref), m_(m), hyp_(hyp), n_(n), keep_ops_(keep_ops), tuning_(tuning), masks_(hyp, n, tuning.dense_mask_bytes) {}

    EditScript run() {
        const std::size_t k = n_ <= tuning_.full_band_rows ? UNBOUNDED : distance_bound();
        walk_band(Band(m_, n_, k));
        if (keep_ops_) std::reverse(script_.ops.begin(), script_.ops.end());
        return std::move(script_);
    }

private:
    // The distance, by bands that double until the end cell is inside.
    std::size_t distance_bound() {
        const std::size_t difference = m_ > n_ ? m_ - n_ : n_ - m_;
        std::size_t k = difference + 256;
        for (;;) {
            const Band band(m_, n_, k);
            ColumnState s = first_column(masks_.words(), band.at(0));
            for (std::size_t j = 1; j <= m_; ++j) {
                const WordRange r = band.at(j);
                step_column(s, masks_.row(ref_[j - 1], r.first, r.last), r, nullptr);
            }
            const std::size_t d = last_cell(s, n_);
            if (d <= k || k >= m_ + n_) return d;
            k = std::min(2 * k, m_ + n_);
        }
    }

    void walk_band(const Band& band) {
        // Runs of columns (start, end], each within the stored budget.
        std::vector<std::size_t> run_starts{0};
        std::size_t stored = 0;
        for (std::size_t j = 1; j <= m_; ++j) {
            const WordRange r = band.at(j);
            const std::size_t words = r.last - r.first + 1;
            if (stored > 0 && 2 * (stored + words) > tuning_.stored_words_budget) {
                run_starts.push_back(j - 1);
                stored = 0;
            }
            stored += words;
        }
        // The state at the start of each run after the first.
        std::vector<ColumnState> saved;
        ColumnState s = first_column(masks_.words(), band.at(0));
        if (run_starts.size() > 1) {
            std::size_t next = 1;
            for (std::size_t j = 1; j <= m_ && next < run_starts.size(); ++j) {
                const WordRange r = band.at(j);
                step_column(s, masks_.row(ref_[j - 1], r.first, r.last), r, nullptr);
                if (j == run_starts[next]) {
                    saved.push_back(copy_band(s, r));
                    ++next;
                }
            }
        }
        std::size_t i = n_;
        std::size_t j = m_;
        for (std::size_t run = run_starts.size(); run-- > 0 && i > 0 && j > 0;) {
            const std::size_t start = run_starts[run];
            ColumnState state = run == 0 ? first_column(masks_.words(), band.at(0)) : std::move(saved[run - 1]);
            if (run > 0) restore_below(state, band.at(start));
            fill_run(state, band, start, j);
            walk_run(start, i, j);
        }
        script_.counts.deletions += j;
        script_.counts.insertions += i;
        if (keep_ops_) {
            script_.ops.insert(script_.ops.end(), j, EditOp::DELETE);
            script_.ops.insert(script_.ops.end(), i, EditOp::INSERT);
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
        EditCounts& c = script_.counts;
        while (j > start && i > 0) {
            const std::size_t column = j - run_start_ - 1;
            const std::size_t word = (i - 1) / 64;
            const unsigned bit = static_cast<unsigned>((i - 1) % 64);
            if (word < run_first_[column] || word > run_last_[column]) {
                throw std::logic_error("alignment walk left the band");
            }
            const std::uint64_t* cell = bits_.data() + run_offset_[column] + 2 * (word - run_first_[column]);
            EditOp op;
            if ((cell[0] >> bit) & 1) {
                op = ref_[j - 1] == hyp_[i - 1] ? EditOp::MATCH : EditOp::SUBSTITUTE;
                --i;
                --j;
            } else if ((cell[1] >> bit) & 1) {
                op = EditOp::DELETE;
                --j;
            } else {
                op = EditOp::INSERT;
                --i;
            }
            switch (op) {
                case EditOp::MATCH: ++c.hits; break;
                case EditOp::SUBSTITUTE: ++c.substitutions; break;
                case EditOp::DELETE: ++c.deletions; break;
                case EditOp::INSERT: ++c.insertions; break;
            }
            if (keep_ops_) script_.ops.push_back(op);
        }
    }

    const std::int32_t* ref_;
    std::size_t m_;
    const std::int32_t* hyp_;
    std::size_t n_;
    bool keep_ops_;
    AlignmentTuning tuning_;
    EqualityMasks masks_;
    EditScript script_;
    std::vector<std::uint64_t> bits_;
    std::vector<std::size_t> run_first_;
    std::vector<std::size_t> run_last_;
    std::vector<std::size_t> run_offset_;
    std::size_t run_start_ = 0;
};

}  // namespace

EditScript align_tokens(const std::int32_t* ref, std::size_t m, const std::int32_t* hyp, std::size_t n,
                        bool keep_ops, const AlignmentTuning& tuning) {
    if (m >= (std::size_t{1} << 32) || n >= (std::size_t{1} << 32)) {
        throw std::length_error("token sequences of 2^32 tokens or more are not supported");
    }
    if (n == 0 || m == 0) {
        EditScript script;
        script.counts.deletions = m;
        script.counts.insertions = n;
        if (keep_ops) {
            script.ops.assign(m, EditOp::DELETE);
            script.ops.insert(script.ops.end(), n, EditOp::INSERT);
        }
        return script;
    }
    return Aligner(ref, m, hyp, n, keep_ops, tuning).run();
}

}  // namespace sorvik::score
