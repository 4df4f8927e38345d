#pragma once

// The beam search over two delimited texts of any length, with backtrace
// nodes and unambiguous matches prepared piece by piece (see
// alignment_pieces.hpp): near-linear time and memory, and exactly the
// whole-text preparation when the texts are short.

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

// The segment ends of one beam search over both texts, in text order; empty
// when no walk was found. Its backtrace nodes and unambiguous matches are
// those of the pieces, each piece's own optimal cells moved to positions of
// the whole texts: for a single piece exactly the whole texts' optimal
// cells, and for several the same wherever every optimal path of the whole
// texts passes through the cuts. The search itself is linear in the texts.
// Throws std::runtime_error when a per-character array is shorter than its
// text, std::invalid_argument for a negative beam size.
std::vector<SegmentEnd> align_in_pieces(const DelimitedText& ref, const DelimitedText& hyp, std::int32_t beam_size,
                                        const PieceOptions& options);

}  // namespace sorvik::prepare
