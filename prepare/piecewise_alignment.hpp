#pragma once

// The beam search over two delimited texts of any length, run piece by piece
// along their word alignment (see alignment_pieces.hpp): near-linear time and
// memory, and exactly the whole-text preparation when the texts are short.

#include <cstdint>
#include <string>
#include <vector>

#include "beam/segment_end.hpp"
#include "prepare/alignment_pieces.hpp"

namespace sorvik::prepare {

using beam::SegmentEnd;

// One delimited text with a character type and an index-map entry for each
// code point, as the beam search takes them.
struct DelimitedText {
    std::u32string text;
    std::vector<std::int32_t> char_types;
    std::vector<std::int32_t> index_map;
};

// The segment ends of the beam search over both texts, in text order; empty
// when no walk was found. Texts of one piece (plan_pieces) are searched
// whole, with the backtrace nodes of their word alignment and the
// unambiguous matches of their optimal character paths: exactly the search
// over prepareAlignmentInput's preparation. Longer texts are searched piece
// by piece, each piece prepared and searched on its own (and searched again
// with untyped delimiters if no walk finishes it), their segment ends moved
// to positions of the whole texts; a matched piece gives one match segment
// per word. Throws std::runtime_error when a per-character array is shorter
// than its text, std::invalid_argument for a negative beam size.
std::vector<SegmentEnd> align_in_pieces(const DelimitedText& ref, const DelimitedText& hyp, std::int32_t beam_size,
                                        const PieceOptions& options);

}  // namespace sorvik::prepare
