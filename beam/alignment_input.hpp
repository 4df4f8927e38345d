#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "beam/pair_key_set.hpp"

namespace sorvik::beam {

// The parsed argument of the beam search. Every index counts code points.
// Of a character type only "is it 0" and "does it equal another" matter; of
// an index-map entry only "is it negative". Never changed after the parse.
struct AlignmentInput {
    std::u32string ref;
    std::u32string hyp;
    std::int32_t ref_max_idx = -1;  // last index of ref: its length - 1
    std::int32_t hyp_max_idx = -1;
    std::vector<std::int32_t> ref_char_types;
    std::vector<std::int32_t> hyp_char_types;
    std::vector<std::int32_t> ref_index_map;  // >= 0: mapped position
    std::vector<std::int32_t> hyp_index_map;
    PairKeySet backtrace_node_set;
    PairKeySet unambiguous_matches;
    std::vector<std::int32_t> ref_mapped_prefix;  // see mapped_prefix_counts
    std::vector<std::int32_t> hyp_mapped_prefix;

    bool is_backtrace_node(std::int32_t hyp_index, std::int32_t ref_index) const noexcept {
        return backtrace_node_set.contains(make_pair_key(hyp_index, ref_index));
    }
    bool is_unambiguous_match(std::int32_t hyp_index, std::int32_t ref_index) const noexcept {
        return unambiguous_matches.contains(make_pair_key(hyp_index, ref_index));
    }
};

// n + 1 entries for a map of n: entry i counts the entries before position i
// that are 0 or more.
std::vector<std::int32_t> mapped_prefix_counts(const std::vector<std::int32_t>& map);

// Whether some position p with after < p <= upto inside the index map is
// mapped, answered in constant time from its prefix counts. Positions past
// the end of the map count as unmapped.
inline bool has_mapped_position(const std::vector<std::int32_t>& prefix, std::int32_t after,
                                std::int32_t upto) noexcept {
    // Widened so that after or upto at the ends of the 32-bit range cannot wrap.
    const std::int64_t lo = std::max<std::int64_t>(std::int64_t{after} + 1, 0);
    const std::int64_t hi =
        std::min<std::int64_t>(std::int64_t{upto} + 1, static_cast<std::int64_t>(prefix.size()) - 1);
    return hi > lo && prefix[static_cast<std::size_t>(hi)] - prefix[static_cast<std::size_t>(lo)] > 0;
}

// The checks made once every property has been read: the two maximum
// indices against the texts (reference first), then that each text has a
// character type for every code point, since the expansion reads the type of
// every position it steps onto. Throws std::runtime_error.
void check_alignment_lengths(const AlignmentInput& input);

}  // namespace sorvik::beam
