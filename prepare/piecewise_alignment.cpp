// The beam search run piece by piece over two delimited texts; see
// piecewise_alignment.hpp.

#include "prepare/piecewise_alignment.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "beam/alignment_input.hpp"
#include "beam/beam_search.hpp"
#include "prepare/cheapest_walk.hpp"
#include "prepare/junction_stretches.hpp"
#include "prepare/optimal_cells.hpp"
#include "prepare/optimal_walk_cost.hpp"
#include "prepare/path_band_nodes.hpp"
#include "prepare/word_aligned_nodes.hpp"

namespace sorvik::prepare {

using beam::AlignmentInput;
using beam::beam_search;
using beam::check_alignment_lengths;
using beam::make_pair_key;
using beam::mapped_prefix_counts;
using beam::PairKeySet;
using beam::SegmentEnd;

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

// Half the width of the band of nodes along a character path (see
// path_band_nodes.hpp).
constexpr std::int32_t PATH_BAND_WIDTH = 8;

std::u32string_view text_of(const DelimitedText& side, std::int32_t begin, std::int32_t end) {
    return std::u32string_view(side.text).substr(static_cast<std::size_t>(begin),
                                                 static_cast<std::size_t>(end - begin));
}

// The search input of one piece, and for a piece whose matrix exceeds the
// window a sum that no walk over it goes below (0 for the others).
struct PieceInput {
    AlignmentInput input;
    std::int64_t least_sum = 0;
    bool fits = true;
};

// The search input of one piece: its texts and tables, its backtrace nodes
// from its own word alignment and its unambiguous matches from its own
// optimal character paths (none for a piece whose matrix would exceed the
// window: a single long word pair, which has no inner word end anyway).
PieceInput piece_input(const DelimitedText& ref, const DelimitedText& hyp, const PieceSpan& piece,
                       const PieceOptions& options) {
    const std::u32string_view ref_text = text_of(ref, piece.ref_begin, piece.ref_end);
    const std::u32string_view hyp_text = text_of(hyp, piece.hyp_begin, piece.hyp_end);
    PieceInput piece_in;
    AlignmentInput& input = piece_in.input;
    input.ref = std::u32string(ref_text);
    input.hyp = std::u32string(hyp_text);
    input.ref_max_idx = piece.ref_end - piece.ref_begin - 1;
    input.hyp_max_idx = piece.hyp_end - piece.hyp_begin - 1;
    input.ref_char_types = slice(ref.char_types, piece.ref_begin, piece.ref_end);
    input.hyp_char_types = slice(hyp.char_types, piece.hyp_begin, piece.hyp_end);
    input.ref_index_map = slice(ref.index_map, piece.ref_begin, piece.ref_end);
    input.hyp_index_map = slice(hyp.index_map, piece.hyp_begin, piece.hyp_end);
    const double window = static_cast<double>(options.window_length);
    const double cells = (static_cast<double>(ref_text.size()) + 1) * (static_cast<double>(hyp_text.size()) + 1);
    const bool fits = cells <= window * window;
    piece_in.fits = fits;
    // Within a long word pair the straight band across it is no guide
    // through a long insertion or deletion; one optimal character path is.
    input.backtrace_node_set = pair_set_of(find_word_aligned_nodes(ref_text, hyp_text, fits));
    if (fits) {
        input.unambiguous_matches = pair_set_of(find_optimal_cells(ref_text, hyp_text, 0, false).unambiguous_matches);
    } else {
        const PathBand band = find_path_band_nodes(ref_text, hyp_text, PATH_BAND_WIDTH);
        for (std::size_t k = 0; k < band.nodes.size(); k += 2) {
            input.backtrace_node_set.insert(make_pair_key(band.nodes[k], band.nodes[k + 1]));
        }
        piece_in.least_sum = band.distance;
    }
    input.ref_mapped_prefix = mapped_prefix_counts(input.ref_index_map);
    input.hyp_mapped_prefix = mapped_prefix_counts(input.hyp_index_map);
    check_alignment_lengths(input);
    return piece_in;
}

// Typed delimiters can be substituted for word characters, so a narrow beam
// can keep only walks that read the hypothesis's last delimiter where no
// segment can close any more; with the delimiters (the unmapped positions)
// untyped every walk the beam keeps can be finished.
void untype_delimiters(std::vector<std::int32_t>& types, const std::vector<std::int32_t>& index_map) {
    for (std::size_t p = 0; p < types.size(); ++p) {
        if (index_map[p] < 0) types[p] = 0;
    }
}

// Narrower beams tried first, as fractions of the beam asked for: a walk of
// one of them whose segment sum is within 2% of the lowest any walk has is
// kept, since no beam can find a walk whose sum is lower than that lowest;
// otherwise the search runs at the full beam. A piece whose whole matrix
// that proof would visit takes instead the cheapest walk of the dynamic
// programme of cheapest_walk.hpp, when its way back takes at most
// CHEAPEST_WALK_BYTES, bounded by the walk of a beam of a fortieth of the
// caller's (5 at the default): the programme need not look at walks that
// weigh more, and a walk that narrow bounds it nearly as well as a wider
// one for a fraction of the search.
constexpr std::int32_t NARROW_BEAM_DIVISORS[] = {20, 5};
constexpr std::int64_t SLACK_PARTS = 50;  // within 1 / SLACK_PARTS of the lowest
constexpr double CHEAPEST_WALK_BYTES = 16.0 * 1024 * 1024;
constexpr std::int32_t BOUNDING_BEAM_DIVISOR = 40;

// Whether proving narrow walks pays: the bound costs a few operations per
// cell of the piece's matrix, a search some tens per candidate, three
// candidates per path of its beam per character consumed, fewer where it
// commits to one path on matched text. Half a cell per beam path and
// character is where the bound still paid on sentences and did not cost on
// the pieces of long documents.
bool worth_proving(const AlignmentInput& input, std::int32_t beam_size, double cells) {
    const double candidates =
        static_cast<double>(beam_size) * (static_cast<double>(input.ref.size() + input.hyp.size()) + 1);
    return beam_size >= 2 * NARROW_BEAM_DIVISORS[0] && 2 * cells <= candidates;
}

double matrix_cells(const AlignmentInput& input) {
    return (static_cast<double>(input.ref.size()) + 1) * (static_cast<double>(input.hyp.size()) + 1);
}

// The cells that proving a sum of at most `bound` can visit: a state off
// the diagonal by k positions has paid k at least, and one that cannot
// finish below the bound is dropped, so each row holds at most bound + 1
// reached cells (the programme visits a row only from its first to its
// last reached cell).
double band_cells(const AlignmentInput& input, std::int64_t bound) {
    const double row = std::min(static_cast<double>(input.hyp.size()) + 1, static_cast<double>(bound) + 1);
    return (static_cast<double>(input.ref.size()) + 1) * row;
}

// The search of one piece at `beam_size`, the cheapest walk of all
// (cheapest_walk.hpp) for a piece that fits in one window and whose whole
// matrix is cheap enough to visit, or the walk of a narrower beam proven
// close enough to the lowest segment sum (see optimal_walk_cost.hpp): for a
// whole matrix whose way back takes too much memory, and for a piece longer
// than a window (a single long word pair) when the band that the narrow
// walk's sum leaves is cheap enough, which its least sum tells before any
// search (a pair with many edits goes straight to the full beam).
std::vector<SegmentEnd> search_proven(const PieceInput& piece, std::int32_t beam_size, bool narrow_first) {
    const AlignmentInput& input = piece.input;
    const bool whole_matrix = piece.fits && worth_proving(input, beam_size, matrix_cells(input));
    const bool band = !piece.fits && worth_proving(input, beam_size, band_cells(input, piece.least_sum));
    if (!narrow_first || !(whole_matrix || band)) return beam_search(input, beam_size);
    if (whole_matrix && cheapest_walk_bytes(input) <= CHEAPEST_WALK_BYTES) {
        const std::vector<SegmentEnd> narrow = beam_search(input, beam_size / BOUNDING_BEAM_DIVISOR);
        const std::int64_t bound = segment_sum_of(input, narrow) >= 0 ? walk_weight_of(narrow) + 1 : NO_WALK_WEIGHT;
        std::vector<SegmentEnd> ends = cheapest_walk(input, bound);
        return ends.empty() ? beam_search(input, beam_size) : ends;
    }
    // The first narrow walk found bounds the search for cheaper walks.
    std::int64_t lowest = -1;
    for (const std::int32_t divisor : NARROW_BEAM_DIVISORS) {
        std::vector<SegmentEnd> ends = beam_search(input, beam_size / divisor);
        const std::int64_t sum = segment_sum_of(input, ends);
        if (sum < 0) continue;
        if (band && !worth_proving(input, beam_size, band_cells(input, sum))) continue;
        if (lowest < 0) lowest = lowest_segment_sum(input, sum);
        if (SLACK_PARTS * sum <= (SLACK_PARTS + 1) * lowest) return ends;
    }
    return beam_search(input, beam_size);
}

std::vector<SegmentEnd> search_piece(const DelimitedText& ref, const DelimitedText& hyp, const PieceSpan& piece,
                                     std::int32_t beam_size, const PieceOptions& options, bool alone) {
    PieceInput piece_in = piece_input(ref, hyp, piece, options);
    std::vector<SegmentEnd> ends = search_proven(piece_in, beam_size, options.narrow_first);
    // Texts of one piece are searched exactly as prepareAlignmentInput
    // prepares them; the caller retries those itself.
    if (!ends.empty() || alone || beam_size == 0) return ends;
    untype_delimiters(piece_in.input.ref_char_types, piece_in.input.ref_index_map);
    untype_delimiters(piece_in.input.hyp_char_types, piece_in.input.hyp_index_map);
    return search_proven(piece_in, beam_size, options.narrow_first);
}

void check_side(const DelimitedText& side, const char* name) {
    if (side.char_types.size() != side.text.size() || side.index_map.size() != side.text.size()) {
        throw std::runtime_error(std::string("the character types and index map of ") + name +
                                 " must have one entry per code point");
    }
}

constexpr char32_t CLOSE_MARK = U'>';

// Texts with little in common are cut into a few pieces as large as the
// window allows, and there a search of the whole texts costs a small multiple
// of the pieces' own: it runs too, and the cheaper walk is kept, when the
// whole matrix has at most WHOLE_CELLS_FACTOR times the cells of the
// searched pieces and at most WHOLE_CELLS_LIMIT cells in all.
constexpr double WHOLE_CELLS_FACTOR = 3;
constexpr double WHOLE_CELLS_LIMIT = 1073741824.0;  // 2^30

bool worth_searching_whole(const DelimitedText& ref, const DelimitedText& hyp, const std::vector<PieceSpan>& pieces) {
    if (pieces.size() < 2) return false;
    double searched = 0;
    for (const PieceSpan& piece : pieces) {
        if (!piece.matched) searched += span_cells(piece);
    }
    const double whole = (static_cast<double>(ref.text.size()) + 1) * (static_cast<double>(hyp.text.size()) + 1);
    return whole <= WHOLE_CELLS_LIMIT && whole <= WHOLE_CELLS_FACTOR * searched;
}

}  // namespace

std::vector<SegmentEnd> align_in_pieces(const DelimitedText& ref, const DelimitedText& hyp, std::int32_t beam_size,
                                        const PieceOptions& options) {
    check_side(ref, "ref");
    check_side(hyp, "hyp");
    if (beam_size < 0) throw std::invalid_argument("beam size must not be negative");
    const std::vector<PieceSpan> pieces = plan_pieces(ref.text, hyp.text, options);
    std::vector<SegmentEnd> rows;
    for (const PieceSpan& piece : pieces) {
        if (piece.matched) {
            // The same words on both sides: one match segment per word.
            for (std::int32_t p = piece.ref_begin; p < piece.ref_end; ++p) {
                if (ref.text[static_cast<std::size_t>(p)] != CLOSE_MARK) continue;
                rows.push_back(SegmentEnd{piece.hyp_begin + (p - piece.ref_begin), p, 0});
            }
            continue;
        }
        const std::vector<SegmentEnd> ends = search_piece(ref, hyp, piece, beam_size, options, pieces.size() == 1);
        // A piece that no walk finishes leaves the texts unaligned.
        if (ends.empty()) return {};
        for (const SegmentEnd& end : ends) {
            rows.push_back(SegmentEnd{end.hyp_idx + piece.hyp_begin, end.ref_idx + piece.ref_begin, end.cost});
        }
    }
    if (options.junction_reach > 0 && pieces.size() > 1) {
        // The stretches around the cuts, searched at the full beam: they
        // are short, and a narrow walk within 2% of the lowest sum may well
        // cost more than the joined one.
        PieceOptions stretch_options = options;
        stretch_options.narrow_first = false;
        mend_junctions(
            rows, pieces, ref.text, hyp.text, static_cast<std::int32_t>(options.junction_reach), options.window_length,
            [&](const PieceSpan& span) { return search_piece(ref, hyp, span, beam_size, stretch_options, false); });
    }
    if (worth_searching_whole(ref, hyp, pieces)) {
        PieceSpan whole;
        whole.ref_end = static_cast<std::int32_t>(ref.text.size());
        whole.hyp_end = static_cast<std::int32_t>(hyp.text.size());
        PieceOptions whole_options = options;
        whole_options.window_length = static_cast<std::size_t>(std::sqrt(WHOLE_CELLS_LIMIT));
        std::vector<SegmentEnd> ends = search_piece(ref, hyp, whole, beam_size, whole_options, false);
        if (!ends.empty() && walk_cost(ends, 0, ends.size(), -1, -1) < walk_cost(rows, 0, rows.size(), -1, -1)) {
            rows = std::move(ends);
        }
    }
    return rows;
}

}  // namespace sorvik::prepare
