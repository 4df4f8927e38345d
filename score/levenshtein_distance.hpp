#pragma once

// The edit distance of two token sequences under either cost model, without
// a matrix: O(m + n) memory, O(n * ceil(m / 64)) time for the shorter length
// m and the longer n at most, about O(n * d / 64) for a distance d well below
// m: a band around the diagonal is widened until it proves the distance.
//
// Tokens are integers, equal exactly when the tokens are. Under the
// Levenshtein model every edit costs 1. Under the sorvik model insertions
// and deletions cost 1 and a substitution 2, or 3 when a delimiter is
// involved; the distance is then m + n - 2 * LCS, whatever the delimiters:
//
//   A substitution of any cost c >= 2 can be replaced, in any alignment, by
//   the deletion of its reference token and the insertion of its hypothesis
//   token, which cost 1 + 1 = 2 <= c and consume the same two tokens. So some
//   cheapest alignment has no substitution: it is made of matches and
//   insertions and deletions only. Its matched pairs, in order, form a common
//   subsequence of length l, and its cost is (m - l) + (n - l). Conversely
//   every common subsequence of length l gives such an alignment. The least
//   cost is therefore m + n - 2 * LCS, and the cost of a delimiter's
//   substitution (3 rather than 2) never matters.

#include <cstddef>
#include <cstdint>

#include "matrix/cost_model.hpp"

namespace sorvik::score {

using matrix::CostModel;

// No bound: the exact distance is returned.
constexpr std::size_t NO_MAX_DISTANCE = SIZE_MAX;

// The distance between `ref` and `hyp` under `model`. With a bound it is
// computed only within the band that an alignment of that cost can cross:
// a distance above max_distance is returned as max_distance + 1. Without
// one the band starts a little wider than the difference of the lengths
// and grows (at least doubling) until the distance is within it, or until
// whole columns are cheaper.
std::size_t levenshtein_distance(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp,
                                 std::size_t hyp_size, CostModel model, std::size_t max_distance = NO_MAX_DISTANCE);

// The same for sequences given as UTF-16 units without surrogates (so each
// unit is a code point), when, once their common ends are dropped, the
// shorter has at most 64 tokens: sets `distance` and returns true; returns
// false, computing nothing, otherwise. The short strings' path, which needs
// no conversion.
bool short_levenshtein_distance(const char16_t* ref, std::size_t ref_size, const char16_t* hyp, std::size_t hyp_size,
                                CostModel model, std::size_t max_distance, std::size_t& distance) noexcept;

}  // namespace sorvik::score
