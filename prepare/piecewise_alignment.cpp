// One AlignmentInput and one beam search per piece; see
// piecewise_alignment.hpp.

#include "piecewise_alignment.hpp"

#include <stdexcept>

#include "beam/alignment_input.hpp"
#include "beam/beam_search.hpp"

namespace sorvik::prepare {

namespace {

std::vector<std::int32_t> slice(const std::vector<std::int32_t>& values, std::int32_t begin, std::int32_t end) {
    return std::vector<std::int32_t>(values.begin() + begin, values.begin() + end);
}

PairKeySet pair_set_of(const std::vector<std::int32_t>& flat) {
    PairKeySet set;
    set.reserve(flat.size() / 2);
    for (std::size_t k = 0; k < flat.size(); k += 2) set.insert(make_pair_key(flat[k], flat[k + 1]));
    return set;
}

AlignmentInput piece_input(const DelimitedText& ref, const DelimitedText& hyp, const AlignmentPiece& piece) {
    AlignmentInput input;
    input.ref = ref.text.substr(static_cast<std::size_t>(piece.ref_begin),
                                static_cast<std::size_t>(piece.ref_end - piece.ref_begin));
    input.hyp = hyp.text.substr(static_cast<std::size_t>(piece.hyp_begin),
                                static_cast<std::size_t>(piece.hyp_end - piece.hyp_begin));
    input.ref_max_idx = piece.ref_end - piece.ref_begin - 1;
    input.hyp_max_idx = piece.hyp_end - piece.hyp_begin - 1;
    input.ref_char_types = slice(ref.char_types, piece.ref_begin, piece.ref_end);
    input.hyp_char_types = slice(hyp.char_types, piece.hyp_begin, piece.hyp_end);
    input.ref_index_map = slice(ref.index_map, piece.ref_begin, piece.ref_end);
    input.hyp_index_map = slice(hyp.index_map, piece.hyp_begin, piece.hyp_end);
    input.backtrace_node_set = pair_set_of(piece.cells.backtrace_nodes);
    input.unambiguous_matches = pair_set_of(piece.cells.unambiguous_matches);
    input.ref_mapped_prefix = mapped_prefix_counts(input.ref_index_map);
    input.hyp_mapped_prefix = mapped_prefix_counts(input.hyp_index_map);
    check_alignment_lengths(input);
    return input;
}

// Appends the pairs of `flat` moved by (hyp_shift, ref_shift).
void append_shifted(std::vector<std::int32_t>& to, const std::vector<std::int32_t>& flat, std::int32_t hyp_shift,
                    std::int32_t ref_shift) {
    for (std::size_t k = 0; k < flat.size(); k += 2) {
        to.push_back(flat[k] + hyp_shift);
        to.push_back(flat[k + 1] + ref_shift);
    }
}

void check_side(const DelimitedText& side, const char* name) {
    if (side.char_types.size() != side.text.size() || side.index_map.size() != side.text.size()) {
        throw std::runtime_error(std::string("the character types and index map of ") + name +
                                 " must have one entry per code point");
    }
}

}  // namespace

std::vector<SegmentEnd> align_in_pieces(const DelimitedText& ref, const DelimitedText& hyp, std::int32_t beam_size,
                                        const PieceOptions& options) {
    check_side(ref, "ref");
    check_side(hyp, "hyp");
    if (beam_size < 0) throw std::invalid_argument("beam size must not be negative");
    std::vector<SegmentEnd> joined;
    bool failed = false;
    AlignmentPiece previous;
    bool has_previous = false;
    for_each_piece(ref.text, hyp.text, options, [&](AlignmentPiece&& piece) {
        if (failed) return;
        std::vector<SegmentEnd> ends;
        bool joined_at_cut = false;
        if (has_previous && options.lead_in) {
            // The search run from the previous piece's start, kept from the
            // row that ends at the cut onwards, so that it meets this piece
            // with costs and lengths behind it as the whole search would.
            AlignmentPiece both;
            both.ref_begin = previous.ref_begin;
            both.hyp_begin = previous.hyp_begin;
            both.ref_end = piece.ref_end;
            both.hyp_end = piece.hyp_end;
            both.cells = previous.cells;
            append_shifted(both.cells.backtrace_nodes, piece.cells.backtrace_nodes, piece.hyp_begin - previous.hyp_begin,
                           piece.ref_begin - previous.ref_begin);
            append_shifted(both.cells.unambiguous_matches, piece.cells.unambiguous_matches,
                           piece.hyp_begin - previous.hyp_begin, piece.ref_begin - previous.ref_begin);
            const std::vector<SegmentEnd> longer = beam_search(piece_input(ref, hyp, both), beam_size);
            const std::int32_t cut_hyp = piece.hyp_begin - previous.hyp_begin - 1;
            const std::int32_t cut_ref = piece.ref_begin - previous.ref_begin - 1;
            for (std::size_t k = 0; k < longer.size(); ++k) {
                if (longer[k].hyp_idx == cut_hyp && longer[k].ref_idx == cut_ref) {
                    for (std::size_t after = k + 1; after < longer.size(); ++after) {
                        SegmentEnd end = longer[after];
                        end.hyp_idx -= cut_hyp + 1;
                        end.ref_idx -= cut_ref + 1;
                        ends.push_back(end);
                    }
                    joined_at_cut = !ends.empty();
                    break;
                }
            }
        }
        const AlignmentInput input = piece_input(ref, hyp, piece);
        if (!joined_at_cut) ends = beam_search(input, beam_size);
        if (ends.empty() && (input.ref_max_idx >= 0 || input.hyp_max_idx >= 0)) {
            failed = true;
            return;
        }
        for (SegmentEnd end : ends) {
            end.hyp_idx += piece.hyp_begin;
            end.ref_idx += piece.ref_begin;
            joined.push_back(end);
        }
        previous = std::move(piece);
        has_previous = true;
    });
    if (failed) joined.clear();
    return joined;
}

}  // namespace sorvik::prepare
