#pragma once

// The beam search over two delimited texts of any length, prepared and run
// piece by piece and joined; near-linear time and memory (see
// alignment_pieces.hpp), one piece and the exact whole-text search when the
// texts are short.

#include <cstdint>
#include <string>
#include <vector>

#include "alignment_pieces.hpp"
#include "beam/segment_end.hpp"

namespace sorvik::prepare {

// One delimited text with a character type and an index-map entry for each
// code point, as the beam search takes them.
struct DelimitedText {
    std::u32string text;
    std::vector<std::int32_t> char_types;
    std::vector<std::int32_t> index_map;
};

// The segment ends of the beam search over both texts, in text order; empty
// when no walk was found. A single piece gives exactly beam_search of the
// whole texts with their optimal cells as backtrace nodes and unambiguous
// matches. Otherwise each piece's segment ends come from a search over the
// piece and its neighbours (PieceOptions::lead_in, look_ahead), kept between
// the segment ends at the piece's two cuts; the search keeps no memory of
// the pieces it has left, so time and memory stay linear in the texts.
// Throws std::runtime_error when a per-character array is shorter than its
// text, std::invalid_argument for a negative beam size.
std::vector<SegmentEnd> align_in_pieces(const DelimitedText& ref, const DelimitedText& hyp, std::int32_t beam_size,
                                        const PieceOptions& options);

}  // namespace sorvik::prepare
