#include "distance_matrix.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "op_combination.hpp"

namespace sorvik {

namespace {

void check_size(std::size_t rows, std::size_t cols) {
    if (rows > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        cols > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        cols > std::numeric_limits<std::size_t>::max() / 4 / rows) {
        throw std::length_error("distance matrix too large");
    }
}

}  // namespace

DistanceRowFiller::DistanceRowFiller(const TokenIds& tokens, CostModel model, bool backtrace)
    : tokens_(tokens), model_(model), backtrace_(backtrace) {
    check_size(rows(), cols());
    previous_.assign(cols(), 0);
    for (unsigned mask = 0; mask < 16; ++mask) {
        code_by_mask_[mask] = op_combination_index().code_of_mask(mask);
    }
    if (backtrace_) {
        origin_code_ = op_combination_code({MATCH});
        first_row_code_ = op_combination_code({DELETE});
        first_column_code_ = op_combination_code({INSERT});
    }
}

void DistanceRowFiller::next_row(std::int32_t* score, std::int32_t* codes) {
    const std::size_t m = tokens_.ref.size();
    const std::size_t i = next_++;
    if (i == 0) {
        for (std::size_t j = 0; j <= m; ++j) {
            score[j] = static_cast<std::int32_t>(j);
        }
        if (backtrace_) {
            codes[0] = origin_code_;
            std::fill(codes + 1, codes + m + 1, first_row_code_);
        }
        std::copy(score, score + m + 1, previous_.begin());
        return;
    }

    const std::int32_t* up_row = previous_.data();
    const std::int32_t h = tokens_.hyp[i - 1];
    const bool sorvik = model_ == CostModel::SORVIK;
    const std::int32_t differ_cost = sorvik ? 2 : 1;
    const std::int32_t delimiter_extra = sorvik ? 1 : 0;
    const bool h_delimiter = tokens_.hyp_delimiter[i - 1] != 0;
    const std::int32_t* ref = tokens_.ref.data();
    const std::uint8_t* ref_delim = tokens_.ref_delimiter.data();

    std::int32_t left = static_cast<std::int32_t>(i);
    score[0] = left;
    if (backtrace_) {
        codes[0] = first_column_code_;
        for (std::size_t j = 1; j <= m; ++j) {
            const bool same = ref[j - 1] == h;
            const std::int32_t s =
                same ? 0 : differ_cost + ((h_delimiter || ref_delim[j - 1]) ? delimiter_extra : 0);
            const std::int32_t up = up_row[j] + 1;
            const std::int32_t from_left = left + 1;
            const std::int32_t diagonal = up_row[j - 1] + s;
            const std::int32_t best = std::min(std::min(up, from_left), diagonal);
            const unsigned diag_best = diagonal == best;
            const unsigned mask = ((diag_best & same) << MATCH) | (unsigned(up == best) << INSERT) |
                                  (unsigned(from_left == best) << DELETE) |
                                  ((diag_best & !same) << SUBSTITUTE);
            score[j] = best;
            codes[j] = code_by_mask_[mask];
            left = best;
        }
    } else {
        for (std::size_t j = 1; j <= m; ++j) {
            const bool same = ref[j - 1] == h;
            const std::int32_t s =
                same ? 0 : differ_cost + ((h_delimiter || ref_delim[j - 1]) ? delimiter_extra : 0);
            const std::int32_t best =
                std::min(std::min(up_row[j] + 1, left + 1), up_row[j - 1] + s);
            score[j] = best;
            left = best;
        }
    }
    std::copy(score, score + m + 1, previous_.begin());
}

DistanceMatrices compute_distance_matrix(const TokenIds& tokens, CostModel model, bool backtrace) {
    DistanceRowFiller filler(tokens, model, backtrace);
    DistanceMatrices result{ScoreMatrix(filler.rows(), filler.cols()),
                            backtrace ? BacktraceMatrix(filler.rows(), filler.cols()) : BacktraceMatrix()};
    for (std::size_t i = 0; i < filler.rows(); ++i) {
        filler.next_row(result.score_matrix.row(i), backtrace ? result.backtrace_matrix.row(i) : nullptr);
    }
    return result;
}

DistanceMatrices compute_distance_matrix(const TokenSequence& ref, const TokenSequence& hyp,
                                         std::string_view cost_model, bool backtrace) {
    return compute_distance_matrix(intern_tokens(ref, hyp), cost_model_from_name(cost_model), backtrace);
}

}  // namespace sorvik
