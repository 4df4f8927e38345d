#pragma once

#include <napi.h>

namespace sorvik::binding {

// computeLevenshteinDistanceMatrix(ref, hyp[, backtrace])
Napi::Value compute_levenshtein_distance_matrix(const Napi::CallbackInfo& info);

// computeSorvikDistanceMatrix(ref, hyp[, backtrace])
Napi::Value compute_sorvik_distance_matrix(const Napi::CallbackInfo& info);

// sorvikBeamSearch(input[, beamSize])
Napi::Value sorvik_beam_search(const Napi::CallbackInfo& info);

}  // namespace sorvik::binding
