#pragma once

// The plain full-matrix alignment that the fast aligner must reproduce: the
// unit-cost matrix with rows for hypothesis prefixes, the backtrace walked
// from the end taking MATCH, SUBSTITUTE, DELETE, INSERT in that order.
// O(n m) time and memory; for tests only.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "score/edit_script.hpp"

namespace sorvik::score::testing {

inline EditScript reference_edit_script(const std::vector<std::int32_t>& ref, const std::vector<std::int32_t>& hyp) {
    const std::size_t m = ref.size();
    const std::size_t n = hyp.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
        for (std::size_t i = 1; i <= n; ++i) {
            const int s = ref[j - 1] == hyp[i - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + s});
        }
    }
    EditScript script;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        const bool diagonal_ok = i > 0 && j > 0 && d[i - 1][j - 1] + (ref[j - 1] == hyp[i - 1] ? 0 : 1) == d[i][j];
        if (diagonal_ok && ref[j - 1] == hyp[i - 1]) {
            ++script.counts.hits;
            script.ops.push_back(EditOp::MATCH);
            --i;
            --j;
        } else if (diagonal_ok) {
            ++script.counts.substitutions;
            script.ops.push_back(EditOp::SUBSTITUTE);
            --i;
            --j;
        } else if (j > 0 && (i == 0 || d[i][j - 1] + 1 == d[i][j])) {
            ++script.counts.deletions;
            script.ops.push_back(EditOp::DELETE);
            --j;
        } else {
            ++script.counts.insertions;
            script.ops.push_back(EditOp::INSERT);
            --i;
        }
    }
    std::reverse(script.ops.begin(), script.ops.end());
    return script;
}

}  // namespace sorvik::score::testing
