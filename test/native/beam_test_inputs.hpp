/*
 * Builds a complete AlignmentInput from two UTF-8 strings and a few options. make_input decodes
 * both texts first, because the last indices, character types and index maps all count code points
 * rather than bytes; the prefix counts come last, since they are computed from the finished maps.
 * Position pairs are keyed hypothesis first, then reference.
 */
#pragma once

// Builders of small AlignmentInputs for the beam tests: "<" and ">" are
// untyped and unmapped, every other character typed (1) and mapped.

#include <string>
#include <utility>
#include <vector>

#include "beam/alignment_input.hpp"
#include "beam/utf8_to_code_points.hpp"

namespace sorvik::test {

using beam::AlignmentInput;
using beam::make_pair_key;
using beam::mapped_prefix_counts;
using beam::utf8_to_code_points;

struct InputOptions {
    bool every_position_backtrace_node = true;
    std::vector<std::pair<int, int>> backtrace_nodes;  // (hyp, ref), used when the above is false
    std::vector<std::pair<int, int>> unambiguous_matches;
    std::u32string untyped = U"<>";
    std::u32string unmapped = U"<>";
    std::u32string second_type;  // letters of type 2 instead of 1
};

inline std::vector<std::int32_t> types_of(const std::u32string& text, const InputOptions& o) {
    std::vector<std::int32_t> types;
    for (const char32_t c : text) {
        // untyped is looked up first, so a character listed in both untyped and second_type gets
        // type 0.
        types.push_back(o.untyped.find(c) != std::u32string::npos       ? 0
                        : o.second_type.find(c) != std::u32string::npos ? 2
                                                                        : 1);
    }
    return types;
}

inline std::vector<std::int32_t> map_of(const std::u32string& text, const InputOptions& o) {
    std::vector<std::int32_t> map;
    std::int32_t next = 0;
    for (const char32_t c : text) {
        // Only mapped characters advance the counter, so mapped indices stay consecutive: with the
        // default options "<a>b" gives -1, 0, -1, 1.
        map.push_back(o.unmapped.find(c) != std::u32string::npos ? -1 : next++);
    }
    return map;
}

inline AlignmentInput make_input(const std::string& ref, const std::string& hyp, const InputOptions& o = {}) {
    AlignmentInput in;
    in.ref = utf8_to_code_points(ref);
    in.hyp = utf8_to_code_points(hyp);
    // An empty text gives -1, the same index that stands for the position before the first
    // character.
    in.ref_max_idx = static_cast<std::int32_t>(in.ref.size()) - 1;
    in.hyp_max_idx = static_cast<std::int32_t>(in.hyp.size()) - 1;
    in.ref_char_types = types_of(in.ref, o);
    in.hyp_char_types = types_of(in.hyp, o);
    in.ref_index_map = map_of(in.ref, o);
    in.hyp_index_map = map_of(in.hyp, o);
    if (o.every_position_backtrace_node) {
        // Both loops start at -1 to include the positions before any character. With ref "ab" and
        // hyp "a" this inserts 2 * 3 = 6 keys, and with two empty texts just (-1, -1).
        for (int h = -1; h <= in.hyp_max_idx; ++h) {
            for (int r = -1; r <= in.ref_max_idx; ++r) {
                in.backtrace_node_set.insert(make_pair_key(h, r));
            }
        }
    } else {
        for (const auto& [h, r] : o.backtrace_nodes) {
            in.backtrace_node_set.insert(make_pair_key(h, r));
        }
    }
    for (const auto& [h, r] : o.unambiguous_matches) {
        in.unambiguous_matches.insert(make_pair_key(h, r));
    }
    in.ref_mapped_prefix = mapped_prefix_counts(in.ref_index_map);
    in.hyp_mapped_prefix = mapped_prefix_counts(in.hyp_index_map);
    return in;
}

}  // namespace sorvik::test
