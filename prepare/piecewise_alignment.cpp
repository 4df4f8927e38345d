// The optimal cells of every piece joined into one AlignmentInput for one
// beam search; see piecewise_alignment.hpp.

#include "piecewise_alignment.hpp"

#include <stdexcept>

#include "beam/alignment_input.hpp"
#include "beam/beam_search.hpp"
#include "word_aligned_nodes.hpp"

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
    AlignmentPiece whole;
    whole.ref_end = static_cast<std::int32_t>(ref.text.size());
    whole.hyp_end = static_cast<std::int32_t>(hyp.text.size());
    bool first = true;
    for_each_piece(ref.text, hyp.text, options, [&](AlignmentPiece&& piece) {
        // The backtrace nodes follow the piece's own word alignment; the
        // unambiguous matches stay those of its optimal character paths.
        piece.cells.backtrace_nodes = find_word_aligned_nodes(
            std::u32string_view(ref.text).substr(static_cast<std::size_t>(piece.ref_begin),
                                                 static_cast<std::size_t>(piece.ref_end - piece.ref_begin)),
            std::u32string_view(hyp.text).substr(static_cast<std::size_t>(piece.hyp_begin),
                                                 static_cast<std::size_t>(piece.hyp_end - piece.hyp_begin)));
        if (first) {
            whole.cells = std::move(piece.cells);
            first = false;
            return;
        }
        // A cut is in both pieces, as the end of one and the start of the
        // next; the set takes it once.
        const OptimalCells& cells = piece.cells;
        append_shifted(whole.cells.backtrace_nodes, cells.backtrace_nodes, piece.hyp_begin, piece.ref_begin);
        append_shifted(whole.cells.unambiguous_matches, cells.unambiguous_matches, piece.hyp_begin, piece.ref_begin);
    });
    return beam_search(piece_input(ref, hyp, whole), beam_size);
}

}  // namespace sorvik::prepare
