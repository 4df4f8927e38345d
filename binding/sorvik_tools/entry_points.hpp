#pragma once

// The entry points of the tools binary, one per exported function, each
// defined in its own file of this folder.

#include <napi.h>

namespace sorvik::binding::tools {

// levenshteinDistance, levenshteinDistanceOfIds and levenshteinDistances
// (distance_entry.cpp).
Napi::Value levenshtein_distance(const Napi::CallbackInfo& info);
Napi::Value levenshtein_distance_of_ids(const Napi::CallbackInfo& info);
Napi::Value levenshtein_distances(const Napi::CallbackInfo& info);
// scoreTexts(ref, hyp, counts, alignment)
Napi::Value score_texts(const Napi::CallbackInfo& info);

// scoreTokenIds(refWords, hypWords, refCharacters, hypCharacters, counts, alignment)
Napi::Value score_token_ids(const Napi::CallbackInfo& info);
// findOptimalCells(ref, hyp): backtrace nodes and unambiguous matches of two
// delimited texts (find_optimal_cells_entry.cpp).
Napi::Value find_optimal_cells(const Napi::CallbackInfo& info);
// findWordAlignedNodes(ref, hyp): the backtrace nodes that follow the word
// alignment of two delimited texts (find_word_aligned_nodes_entry.cpp).
Napi::Value find_word_aligned_nodes(const Napi::CallbackInfo& info);

// alignDelimited(input, beamSize, windowLength): the beam search over two
// delimited texts of any length, in pieces (align_delimited_entry.cpp).
Napi::Value align_delimited(const Napi::CallbackInfo& info);

}  // namespace sorvik::binding::tools
