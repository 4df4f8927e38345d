#pragma once

// The entry points of the tools binary, one per exported function, each
// defined in its own file of this folder.

#include <napi.h>

namespace sorvik::binding::tools {

// levenshteinDistance and levenshteinDistances (distance_entry.cpp).
Napi::Value levenshtein_distance(const Napi::CallbackInfo& info);
Napi::Value levenshtein_distances(const Napi::CallbackInfo& info);

}  // namespace sorvik::binding::tools
