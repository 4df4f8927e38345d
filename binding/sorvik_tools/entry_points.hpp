#pragma once

// The entry points of the tools binary, one per exported function, each
// defined in its own file of this folder. They throw their failures (see
// binding/edge/call_guard.hpp); the registration (module.cpp) runs each
// behind the failure edge.

#include <napi.h>

namespace sorvik::binding::tools {

// levenshteinDistance, levenshteinDistanceOfIds and levenshteinDistances
// (distance_entry.cpp).
napi_value levenshtein_distance(const Napi::CallbackInfo& info);
napi_value levenshtein_distance_of_ids(const Napi::CallbackInfo& info);
napi_value levenshtein_distances(const Napi::CallbackInfo& info);
// scoreTexts(ref, hyp, counts, alignment)
napi_value score_texts(const Napi::CallbackInfo& info);

// scoreTokenIds(refWords, hypWords, refCharacters, hypCharacters, counts, alignment)
napi_value score_token_ids(const Napi::CallbackInfo& info);
// findOptimalCells(ref, hyp): backtrace nodes and unambiguous matches of two
// delimited texts (find_optimal_cells_entry.cpp).
napi_value find_optimal_cells(const Napi::CallbackInfo& info);
// findWordAlignedNodes(ref, hyp): the backtrace nodes that follow the word
// alignment of two delimited texts (find_word_aligned_nodes_entry.cpp).
napi_value find_word_aligned_nodes(const Napi::CallbackInfo& info);

// alignDelimited(input, beamSize, windowLength): the beam search over two
// delimited texts of any length, in pieces (align_delimited_entry.cpp).
napi_value align_delimited(const Napi::CallbackInfo& info);

}  // namespace sorvik::binding::tools
