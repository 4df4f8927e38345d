// The pieces of two long delimited texts along their word alignment; see
// alignment_pieces.hpp.

#include "prepare/alignment_pieces.hpp"

#include <algorithm>

#include "prepare/delimited_words.hpp"
#include "score/error_rate_alignment.hpp"

namespace sorvik::prepare {

namespace {

using score::EditOp;

// The word alignment as a walk over grid points: point k has hyp_words[k]
// hypothesis and ref_words[k] reference words done; step k (ops[k]) leads
// from point k to point k + 1.
struct WordWalk {
    std::vector<EditOp> ops;
    std::vector<std::int32_t> hyp_words;
    std::vector<std::int32_t> ref_words;
};

WordWalk word_walk(const DelimitedWords& ref, const DelimitedWords& hyp) {
    WordWalk walk;
    walk.ops = score::align_tokens(ref.ids.data(), ref.ids.size(), hyp.ids.data(), hyp.ids.size(), true).ops;
    walk.hyp_words.reserve(walk.ops.size() + 1);
    walk.ref_words.reserve(walk.ops.size() + 1);
    std::int32_t i = 0;
    std::int32_t j = 0;
    walk.hyp_words.push_back(i);
    walk.ref_words.push_back(j);
    for (const EditOp op : walk.ops) {
        if (op != EditOp::DELETE) ++i;
        if (op != EditOp::INSERT) ++j;
        walk.hyp_words.push_back(i);
        walk.ref_words.push_back(j);
    }
    return walk;
}

// The position where the text stands with `words` words done: after the
// last one's ">" (the text's start for none, its end for all).
std::int32_t position_after(const DelimitedWords& words, std::int32_t done, std::size_t text_size) {
    if (done == 0) return 0;
    if (static_cast<std::size_t>(done) == words.close.size()) return static_cast<std::int32_t>(text_size);
    return words.close[static_cast<std::size_t>(done) - 1] + 1;
}

class Planner {
public:
    Planner(std::u32string_view ref, std::u32string_view hyp, const PieceOptions& options)
        : ref_(ref), hyp_(hyp), options_(options), ref_words_(delimited_words(ref, ids_)),
          hyp_words_(delimited_words(hyp, ids_)), walk_(word_walk(ref_words_, hyp_words_)) {}

    std::vector<PieceSpan> plan() {
        const std::size_t steps = walk_.ops.size();
        std::size_t stretch_start = 0;
        std::size_t k = 0;
        while (k < steps) {
            if (walk_.ops[k] != EditOp::MATCH) {
                ++k;
                continue;
            }
            std::size_t run_end = k + 1;
            while (run_end < steps && walk_.ops[run_end] == EditOp::MATCH && adjacent(run_end)) ++run_end;
            const std::size_t run = run_end - k;
            if (run >= options_.anchor_run) {
                const std::size_t core_begin = k + options_.anchor_context;
                const std::size_t core_end =
                    run_end - std::min(options_.anchor_lead_in, run - options_.anchor_context - 1);
                stretch(stretch_start, core_begin);
                emit(core_begin, core_end, true);
                stretch_start = core_end;
            }
            k = run_end;
        }
        stretch(stretch_start, steps);
        return std::move(pieces_);
    }

private:
    // Whether match step k's words directly follow those of step k - 1 on
    // both sides (nothing between them).
    bool adjacent(std::size_t k) const {
        const std::size_t i = static_cast<std::size_t>(walk_.hyp_words[k]);
        const std::size_t j = static_cast<std::size_t>(walk_.ref_words[k]);
        return hyp_words_.open[i] == hyp_words_.close[i - 1] + 1 && ref_words_.open[j] == ref_words_.close[j - 1] + 1;
    }

    std::int32_t ref_position(std::size_t point) const {
        return position_after(ref_words_, walk_.ref_words[point], ref_.size());
    }
    std::int32_t hyp_position(std::size_t point) const {
        return position_after(hyp_words_, walk_.hyp_words[point], hyp_.size());
    }

    bool fits(std::size_t from, std::size_t to) const {
        const double cells = (static_cast<double>(ref_position(to) - ref_position(from)) + 1) *
                             (static_cast<double>(hyp_position(to) - hyp_position(from)) + 1);
        const double window = static_cast<double>(options_.window_length);
        return cells <= window * window;
    }

    void emit(std::size_t from, std::size_t to, bool matched) {
        PieceSpan piece;
        piece.ref_begin = ref_position(from);
        piece.ref_end = ref_position(to);
        piece.hyp_begin = hyp_position(from);
        piece.hyp_end = hyp_position(to);
        piece.matched = matched;
        if (piece.ref_end > piece.ref_begin || piece.hyp_end > piece.hyp_begin) pieces_.push_back(piece);
    }

    // Steps [from, to) searched, in pieces that fit where the walk allows:
    // a cut goes after the latest match of the piece when that leaves it at
    // least half its steps, else where the next step would not fit.
    void stretch(std::size_t from, std::size_t to) {
        std::size_t start = from;
        std::size_t after_match = from;
        for (std::size_t k = from; k < to; ++k) {
            while (k > start && !fits(start, k + 1)) {
                const bool late_match = after_match > start && 2 * (after_match - start) >= k - start;
                const std::size_t cut = late_match ? after_match : k;
                emit(start, cut, false);
                start = cut;
            }
            if (walk_.ops[k] == EditOp::MATCH) after_match = k + 1;
        }
        emit(start, to, false);
    }

    std::u32string_view ref_;
    std::u32string_view hyp_;
    const PieceOptions& options_;
    WordIds ids_;
    DelimitedWords ref_words_;
    DelimitedWords hyp_words_;
    WordWalk walk_;
    std::vector<PieceSpan> pieces_;
};

}  // namespace

std::vector<PieceSpan> plan_pieces(std::u32string_view ref, std::u32string_view hyp, const PieceOptions& options) {
    const double window = static_cast<double>(options.window_length);
    const double cells = (static_cast<double>(ref.size()) + 1) * (static_cast<double>(hyp.size()) + 1);
    if (cells <= window * window) {
        PieceSpan whole;
        whole.ref_end = static_cast<std::int32_t>(ref.size());
        whole.hyp_end = static_cast<std::int32_t>(hyp.size());
        return {whole};
    }
    return Planner(ref, hyp, options).plan();
}

}  // namespace sorvik::prepare
