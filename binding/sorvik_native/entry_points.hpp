// The entry points of the three exported functions, each a Node-API callback
// that runs behind the failure edge (call_guard.hpp).
#pragma once

#include <node_api.h>

namespace sorvik::binding::native {

// computeLevenshteinDistanceMatrix(ref, hyp[, backtrace])
napi_value compute_levenshtein_distance_matrix(napi_env env, napi_callback_info info);

// computeSorvikDistanceMatrix(ref, hyp[, backtrace])
napi_value compute_sorvik_distance_matrix(napi_env env, napi_callback_info info);

// sorvikBeamSearch(input[, beamSize])
napi_value sorvik_beam_search(napi_env env, napi_callback_info info);

}  // namespace sorvik::binding::native
