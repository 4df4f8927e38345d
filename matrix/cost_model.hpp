#pragma once

#include <string_view>

namespace sorvik::matrix {

// The two cost models of the distance matrices. Levenshtein: every edit costs
// 1. Sorvik: insertions and deletions cost 1, a substitution costs 2, or 3
// when either token is a delimiter ("<" or ">"). A match costs 0 in both.
enum class CostModel { LEVENSHTEIN, SORVIK };

// Only the exact name "levenshtein" selects the Levenshtein model; every other
// name, "sorvik" included, selects the sorvik model.
constexpr CostModel cost_model_from_name(std::string_view name) noexcept {
    return name == "levenshtein" ? CostModel::LEVENSHTEIN : CostModel::SORVIK;
}

}  // namespace sorvik::matrix
