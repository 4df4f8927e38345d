// One AlignmentInput and one beam search per piece; see
// piecewise_alignment.hpp.

#include "piecewise_alignment.hpp"

#include <optional>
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

// The rows of one search over pieces[first..last] that belong to piece
// `target`, moved to positions of the whole texts: those after the row that
// ends where the target begins (unless the search starts with it) up to the
// row that ends where it ends (unless the search ends with it). Nothing when
// the walk does not close a segment at both places, or found no walk.
std::optional<std::vector<SegmentEnd>> rows_of_piece(const DelimitedText& ref, const DelimitedText& hyp,
                                                     const std::vector<AlignmentPiece>& pieces, std::size_t first,
                                                     std::size_t target, std::size_t last, std::int32_t beam_size) {
    const AlignmentPiece& start = pieces[first];
    AlignmentPiece region;
    region.ref_begin = start.ref_begin;
    region.hyp_begin = start.hyp_begin;
    region.ref_end = pieces[last].ref_end;
    region.hyp_end = pieces[last].hyp_end;
    for (std::size_t k = first; k <= last; ++k) {
        const std::int32_t hyp_shift = pieces[k].hyp_begin - start.hyp_begin;
        const std::int32_t ref_shift = pieces[k].ref_begin - start.ref_begin;
        append_shifted(region.cells.backtrace_nodes, pieces[k].cells.backtrace_nodes, hyp_shift, ref_shift);
        append_shifted(region.cells.unambiguous_matches, pieces[k].cells.unambiguous_matches, hyp_shift, ref_shift);
    }
    const std::vector<SegmentEnd> rows = beam_search(piece_input(ref, hyp, region), beam_size);
    const AlignmentPiece& piece = pieces[target];
    const auto ends_at = [&](const SegmentEnd& row, std::int32_t hyp_end, std::int32_t ref_end) {
        return row.hyp_idx + start.hyp_begin == hyp_end - 1 && row.ref_idx + start.ref_begin == ref_end - 1;
    };
    std::size_t from = 0;
    if (first < target) {
        while (from < rows.size() && !ends_at(rows[from], piece.hyp_begin, piece.ref_begin)) ++from;
        if (from == rows.size()) return std::nullopt;
        ++from;
    }
    std::vector<SegmentEnd> kept;
    for (std::size_t k = from; k < rows.size(); ++k) {
        SegmentEnd row = rows[k];
        row.hyp_idx += start.hyp_begin;
        row.ref_idx += start.ref_begin;
        kept.push_back(row);
        if (last > target && ends_at(rows[k], piece.hyp_end, piece.ref_end)) return kept;
    }
    if (last > target || kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace

std::vector<SegmentEnd> align_in_pieces(const DelimitedText& ref, const DelimitedText& hyp, std::int32_t beam_size,
                                        const PieceOptions& options) {
    check_side(ref, "ref");
    check_side(hyp, "hyp");
    if (beam_size < 0) throw std::invalid_argument("beam size must not be negative");
    std::vector<AlignmentPiece> pieces;
    for_each_piece(ref.text, hyp.text, options, [&](AlignmentPiece&& piece) { pieces.push_back(std::move(piece)); });
    if (pieces.size() == 1) {
        return beam_search(piece_input(ref, hyp, pieces[0]), beam_size);
    }
    // Each piece's rows come from a search that starts options.lead_in
    // pieces before it and runs options.look_ahead pieces past it, so that it
    // meets the piece with a history and leaves it with a future, as the
    // search of the whole texts does; narrower searches when the walk of a
    // wider one does not pass through the piece's cuts.
    std::vector<SegmentEnd> joined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::size_t first = k - std::min(k, options.lead_in);
        const std::size_t last = std::min(pieces.size() - 1, k + options.look_ahead);
        std::optional<std::vector<SegmentEnd>> rows = rows_of_piece(ref, hyp, pieces, first, k, last, beam_size);
        if (!rows && last > k) rows = rows_of_piece(ref, hyp, pieces, first, k, k, beam_size);
        if (!rows && first < k) rows = rows_of_piece(ref, hyp, pieces, k, k, k, beam_size);
        if (!rows) return {};
        joined.insert(joined.end(), rows->begin(), rows->end());
    }
    return joined;
}

}  // namespace sorvik::prepare
