#pragma once

// One fuzz case of beam_search on a well-formed AlignmentInput made from the
// bytes: texts over "<", ">" and three letters, character types (sometimes
// more than the texts need), index maps of any length, pair sets with
// positions in and out of range, beam sizes 0 to 8. The segment ends must
// lie inside the texts (from -1 to the last index), advance from row to row
// (neither index going back, never both staying) and cost whole non-negative
// numbers; a second search over the same input must give the same rows.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "beam/alignment_input.hpp"
#include "beam/beam_search.hpp"
#include "test/fuzz/fuzz_bytes.hpp"

namespace sorvik::fuzz {

using beam::AlignmentInput;
using beam::beam_search;
using beam::check_alignment_lengths;
using beam::make_pair_key;
using beam::mapped_prefix_counts;
using beam::PairKeySet;
using beam::SegmentEnd;

constexpr std::size_t MAX_BEAM_TEXT = 14;

inline std::u32string decode_text(FuzzBytes& in) {
    static const char32_t ALPHABET[] = {U'<', U'>', U'a', U'b', U'c', U'<', U'>', U'\u00e9'};
    std::u32string text;
    const unsigned length = in.below(MAX_BEAM_TEXT + 1);
    for (unsigned i = 0; i < length; ++i) text.push_back(ALPHABET[in.below(8)]);
    return text;
}

inline std::vector<std::int32_t> decode_values(FuzzBytes& in, std::size_t length, int lowest, unsigned span) {
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < length; ++i) values.push_back(lowest + static_cast<int>(in.below(span)));
    return values;
}

// Pairs mostly inside the texts (-1 to the last index), some just outside.
inline PairKeySet decode_pairs(FuzzBytes& in, std::int32_t hyp_max, std::int32_t ref_max) {
    PairKeySet set;
    const unsigned count = in.below(64);
    for (unsigned i = 0; i < count; ++i) {
        const std::int32_t h = static_cast<std::int32_t>(in.below(static_cast<unsigned>(hyp_max) + 4)) - 1;
        const std::int32_t r = static_cast<std::int32_t>(in.below(static_cast<unsigned>(ref_max) + 4)) - 1;
        set.insert(make_pair_key(h, r));
    }
    return set;
}

inline AlignmentInput decode_alignment_input(FuzzBytes& in) {
    AlignmentInput input;
    input.ref = decode_text(in);
    input.hyp = decode_text(in);
    input.ref_max_idx = static_cast<std::int32_t>(input.ref.size()) - 1;
    input.hyp_max_idx = static_cast<std::int32_t>(input.hyp.size()) - 1;
    // Type arrays at least as long as their texts (the parser refuses shorter
    // ones); index maps of any length, shorter than the text included.
    input.ref_char_types = decode_values(in, input.ref.size() + in.below(3), 0, 3);
    input.hyp_char_types = decode_values(in, input.hyp.size() + in.below(3), 0, 3);
    input.ref_index_map = decode_values(in, in.below(MAX_BEAM_TEXT + 2), -2, 4);
    input.hyp_index_map = decode_values(in, in.below(MAX_BEAM_TEXT + 2), -2, 4);
    input.backtrace_node_set = decode_pairs(in, input.hyp_max_idx, input.ref_max_idx);
    input.unambiguous_matches = decode_pairs(in, input.hyp_max_idx, input.ref_max_idx);
    input.ref_mapped_prefix = mapped_prefix_counts(input.ref_index_map);
    input.hyp_mapped_prefix = mapped_prefix_counts(input.hyp_index_map);
    check_alignment_lengths(input);
    return input;
}

inline void check_segment_ends(const AlignmentInput& input, const std::vector<SegmentEnd>& ends) {
    std::int32_t previous_hyp = -1;
    std::int32_t previous_ref = -1;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const SegmentEnd& end = ends[k];
        const std::string row = "row " + std::to_string(k) + " (" + std::to_string(end.hyp_idx) + ", " +
                                std::to_string(end.ref_idx) + ", " + std::to_string(end.cost) + ")";
        if (end.hyp_idx < -1 || end.hyp_idx > input.hyp_max_idx || end.ref_idx < -1 ||
            end.ref_idx > input.ref_max_idx) {
            throw std::logic_error(row + " lies outside the texts");
        }
        if (end.hyp_idx < previous_hyp || end.ref_idx < previous_ref ||
            (end.hyp_idx == previous_hyp && end.ref_idx == previous_ref)) {
            throw std::logic_error(row + " does not advance from the previous row");
        }
        if (!std::isfinite(end.cost) || end.cost < 0 || std::floor(end.cost) != end.cost) {
            throw std::logic_error(row + " has a cost that is no whole non-negative number");
        }
        previous_hyp = end.hyp_idx;
        previous_ref = end.ref_idx;
    }
}

// Returns the number of segment ends, so that replays can tell whether they
// reach the interesting cases.
inline std::size_t run_beam_search_case(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const auto beam_size = static_cast<std::int32_t>(in.below(9));
    const AlignmentInput input = decode_alignment_input(in);
    const std::vector<SegmentEnd> ends = beam_search(input, beam_size);
    if (beam_size == 0 && !ends.empty()) {
        throw std::logic_error("a beam of size 0 gave segment ends");
    }
    check_segment_ends(input, ends);
    if (beam_search(input, beam_size) != ends) {
        throw std::logic_error("a second search over the same input gave other rows");
    }
    // Forgetting the costs of identities no path can meet again, after every
    // iteration rather than only in large tables, changes nothing.
    if (beam_search(input, beam_size, 1) != ends) {
        throw std::logic_error("forgetting after every iteration gave other rows");
    }
    return ends.size();
}

}  // namespace sorvik::fuzz
