/*
 * Builds the counts from which has_mapped_position answers with one subtraction, and rejects input
 * whose maximum indices or type lists do not fit its texts, which beam_search checks before it
 * constructs a Search.
 */
#include "beam/alignment_input.hpp"

#include <algorithm>
#include <stdexcept>

namespace sorvik::beam {

// The map {5, -1, 0} gives {0, 1, 1, 2}; positions 1 to 2 then hold prefix[3] - prefix[1] = 1
// mapped entry. An empty map gives {0}.
std::vector<std::int32_t> mapped_prefix_counts(const std::vector<std::int32_t>& map) {
    std::vector<std::int32_t> prefix;
    prefix.reserve(map.size() + 1);
    prefix.push_back(0);
    for (const std::int32_t entry : map) {
        prefix.push_back(prefix.back() + (entry >= 0 ? 1 : 0));
    }
    return prefix;
}

namespace {

void check_char_types(const std::vector<std::int32_t>& types, const std::u32string& text, const char* property,
                      const char* text_name) {
    // Only a shortage fails; surplus entries are accepted.
    if (types.size() < text.size()) {
        throw std::runtime_error(std::string(property) + " has " + std::to_string(types.size()) + " entries but " +
                                 text_name + " has " + std::to_string(text.size()) + " code points");
    }
}

}  // namespace

// The first mismatch throws. An empty text needs a maximum index of -1.
void check_alignment_lengths(const AlignmentInput& input) {
    // Compared as 32-bit signed integers, as the indices are.
    if (input.ref_max_idx != static_cast<std::int32_t>(input.ref.size()) - 1) {
        throw std::runtime_error("Ref length mismatch: expected ref_max_idx = ref.size() - 1");
    }
    // IdentityHasher fills its table up to hyp_max_idx, so this ties that table to the text's
    // length.
    if (input.hyp_max_idx != static_cast<std::int32_t>(input.hyp.size()) - 1) {
        throw std::runtime_error("Hyp length mismatch: expected hyp_max_idx = hyp.size() - 1");
    }
    check_char_types(input.ref_char_types, input.ref, "refCharTypes", "ref");
    check_char_types(input.hyp_char_types, input.hyp, "hypCharTypes", "hyp");
}

}  // namespace sorvik::beam
