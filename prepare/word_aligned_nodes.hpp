#pragma once

// Backtrace nodes of two delimited texts drawn from their word-level edit
// alignment: the character cells that keep every word whole against the
// words it is aligned with; O(w v) time and O(v sqrt w) memory for w
// hypothesis and v reference words, plus the cells returned (about 64 per
// code point of a word pair at most).
//
// The beam search weighs a segment that consumes both texts twice and an
// insertion or deletion once, so with nodes on every optimal character path
// it prefers to cut a long hypothesis word into a substitution and an
// inserted remainder (or to wrap it round a deleted reference word). Nodes
// that follow the word alignment make every such cut step off a node and pay
// the surcharge, while a whole word against a whole word stays on nodes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvik::prepare {

// Words are the spans from a "<" to the next ">"; any other position lies
// between words. A cell (h, r) (the last positions consumed, -1 before the
// first) is a node when the word-level states of h and r lie on an optimal
// word alignment (insertion, deletion and substitution of a word cost 1,
// equal words 0) in one of these ways:
// - both between words, at an optimal grid point;
// - both inside words i and j that an optimal alignment pairs, and near the
//   straight line from the pair's "<"/"<" corner to its ">"/">" corner:
//   |x - y| <= 3/20 + 1/(2 min(a, b)), with x and y the offsets from the "<"
//   over the word lengths a and b counted from "<" to ">", and never more
//   than 32 / min(a, b) (about 64 cells per row and column of a pair of long
//   words, so that a pair costs memory linear in its length);
// - one inside a word that an optimal alignment inserts (or deletes) where
//   the other text stands between words.
// Pairs (hypothesis index, reference index) flattened, grouped by word
// pair.
// Without `pair_bands` the cells inside paired words are left out (for a
// caller that puts its own nodes there).
std::vector<std::int32_t> find_word_aligned_nodes(std::u32string_view ref, std::u32string_view hyp,
                                                  bool pair_bands = true);

}  // namespace sorvik::prepare
