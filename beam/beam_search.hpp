#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "beam/alignment_input.hpp"
#include "beam/segment_end.hpp"

namespace sorvik::beam {

// Searches, keeping at most `beam_size` paths after each iteration, for a
// cheap walk from the start of both texts to their last code points, and
// returns the segment ends of the cheapest finished walk, oldest first; an
// empty list when no path finished. Paths are ranked by cost per consumed
// code point, merged by identity_hash, and the search commits to a path that
// leads its iteration on an unambiguous match. Throws std::invalid_argument
// for a negative beam size, whatever the input.
std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size);

// The lowest admitted cost per identity is kept until the next commit. So
// that it does not grow with the whole text when commits are rare, it is
// kept in two generations: once the young one holds more than `forget_after`
// entries and the old one only identities at index sums that no later path
// can have (every child has a larger sum than the paths of the beam), the
// old one is forgotten and the young one takes its place. Only a 64-bit
// collision of identity hashes could tell the difference.
std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size, std::size_t forget_after);

// What one search did, for benchmarks and tests: its iterations, the
// successors its steps made (refused steps not counted) and the most paths
// its beam held after a cut.
struct BeamSearchCounts {
    std::uint64_t iterations = 0;
    std::uint64_t children = 0;
    std::uint64_t largest_beam = 0;
};
std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size, std::size_t forget_after,
                                    BeamSearchCounts& counts);

}  // namespace sorvik::beam
